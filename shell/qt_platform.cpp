/*
 * Keeps one key table up to date from an application-wide event filter and answers key queries
 * from it. The filter runs only while Qt dispatches events, as in Yield or a message box's own
 * loop, so polling keys without yielding sees no new press. Ending the program bypasses normal
 * shutdown, so no destructor here runs then.
 */
#include "shell/qt_platform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "shell/virtual_keys.h"

namespace vorlent {

bool KeyStateFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    const auto* key_event = static_cast<const QKeyEvent*>(event);
    const quint32 scan = key_event->nativeScanCode();
    int virtual_key = VirtualKeyOf(key_event->key(), key_event->modifiers().testFlag(Qt::KeypadModifier));
    // Scan code 0 means the platform gave none (synthetic events): such
    // keys are released by their own code.
    if (scan != 0 && scan < key_of_scan_code_.size()) {
      // If "1" goes down and Shift follows, the release may arrive as "!"; the code stored at the
      // press still releases the right key.
      if (type == QEvent::KeyPress) {
        key_of_scan_code_[scan] = virtual_key;
      } else if (key_of_scan_code_[scan] != 0) {
        virtual_key = key_of_scan_code_[scan];
      }
    }
    if (type == QEvent::KeyPress) {
      PressKey(keys_, virtual_key);
    } else if (!key_event->isAutoRepeat()) {
      // A held key can send repeated release and press pairs; acting on those releases would make
      // it flicker up.
      ReleaseKey(keys_, virtual_key);
    }
  } else if (type == QEvent::ApplicationDeactivate) {
    // Releases made while another application has the keyboard never reach
    // us; without this a key would stay down for ever.
    ReleaseAllKeys(keys_);
  }
  return QObject::eventFilter(watched, event);
}

QtPlatform::QtPlatform(ExitStatusFn exit_status)
    : exit_status_(exit_status), filter_(std::make_unique<KeyStateFilter>(keys_)) {
  QCoreApplication::instance()->installEventFilter(filter_.get());
}

QtPlatform::~QtPlatform() {
  // The application may already be destroyed, and its filter list with it.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(filter_.get());
}

void QtPlatform::Yield() { QCoreApplication::processEvents(); }

void QtPlatform::MessageBox(std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                  QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok);
  box.exec();
}

std::uint16_t QtPlatform::GetAsyncKeyState(std::int32_t virtual_key) { return QueryKey(keys_, virtual_key); }

void QtPlatform::EndProgram(const RunError* cause) { EndProcessNow(exit_status_(cause)); }

void EndProcessNow(int status) {
  // _Exit does not promise to flush stdio buffers, so pending output could be lost without this.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace vorlent
