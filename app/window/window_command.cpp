// ai_test with no arguments: the main window, where a display exists.
#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/cli/app_path.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/window/display_probe.h"
#include "shell/frm_main.h"
#include "shell/qt_platform.h"

namespace vorlent {

int WindowCommand(int argc, char** argv) {
  // Without a display Qt aborts, and so it does for an unknown
  // QT_QPA_PLATFORM or a display that cannot be reached: its start is tried
  // in a child first. The hint says how to run without a window.
  if (!WindowCanOpen([&] { QApplication probe(argc, argv); })) {
    std::fputs(kNoDisplayHint, stderr);
    return kExitBadArguments;
  }
  QApplication app(argc, argv);
  auto world = std::make_unique<World>();
  QtPlatform platform(ExitStatusOf);
  FrmMain window(*world, platform, DataFolder());
  window.Load();
  return app.exec();
}

}  // namespace vorlent
