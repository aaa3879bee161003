/*
 * Centres a window on its screen, at once if its native window is already exposed, otherwise
 * through an event filter that waits for the first exposure and then removes itself.
 */
#include "shell/window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace vorlent {

namespace {

// Watches a window's native side for its first exposure, centres the widget
// then and goes away.
class CentreOnExpose : public QObject {
 public:
  // Owned by the native window, so it dies with it if no exposure comes; the QPointer covers a
  // widget that goes first.
  CentreOnExpose(QWidget& widget, QWindow& window) : QObject(&window), widget_(&widget) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Expose events also arrive when a window stops being visible, hence the isExposed test.
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      if (widget_ != nullptr) MoveToScreenCentre(*widget_);
      // Deferred, because this object is still inside its own handler.
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> widget_;
};

}  // namespace

void MoveToScreenCentre(QWidget& window) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QSize outer = window.frameGeometry().size();
  // Widths 1920 and 801 give 559.5, which the cast below cuts to 559.
  const float left = static_cast<float>(area.width()) / 2.0f - static_cast<float>(outer.width()) / 2.0f;
  const float top = static_cast<float>(area.height()) / 2.0f - static_cast<float>(outer.height()) / 2.0f;
  window.move(area.left() + static_cast<int>(left), area.top() + static_cast<int>(top));
}

void CentreOnceFramed(QWidget& window) {
  QWindow* native = window.windowHandle();
  if (native == nullptr) return;
  if (native->isExposed()) {
    MoveToScreenCentre(window);
    return;
  }
  native->installEventFilter(new CentreOnExpose(window, *native));
}

}  // namespace vorlent
