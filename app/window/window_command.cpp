// ai_test with no arguments: the main window.
#include <QApplication>
#include <memory>

#include "app/cli/app_path.h"
#include "app/cli/exit_status.h"
#include "app/commands.h"
#include "shell/frm_main.h"
#include "shell/qt_platform.h"

namespace vorlent {

int WindowCommand(int argc, char** argv) {
  QApplication app(argc, argv);
  auto world = std::make_unique<World>();
  QtPlatform platform(ExitStatusOf);
  FrmMain window(*world, platform, AppPath());
  window.Load();
  return app.exec();
}

}  // namespace vorlent
