#include "shell/offscreen_gui.h"

#include <QGuiApplication>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, which Qt uses to find fonts for text in pictures, keeps its
// configuration until exit without freeing it; that is not our leak.
// Nor is the list of suppressions worth a line on the command's stderr.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace vorlent {

void EnsureGuiApplication() {
  if (QGuiApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "ai_test";
  static char* argv[] = {name, nullptr};
  // Qt's start-up notes (no runtime directory, ...) would mix into the
  // command's stderr; only fatal messages pass while it starts.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
      });
  // Lives until the process ends; Qt keeps the pointer.
  new QGuiApplication(argc, argv);
  qInstallMessageHandler(previous);
}

}  // namespace vorlent
