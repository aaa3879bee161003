// ai_test with no arguments: the main window.
#include <QApplication>
#include <memory>

#include "app/commands.h"
#include "shell/app_path.h"
#include "shell/frm_main.h"
#include "shell/qt_platform.h"

namespace vorlent {

int WindowCommand(int argc, char** argv) {
  QApplication app(argc, argv);
  auto world = std::make_unique<World>();
  QtPlatform platform;
  FrmMain window(*world, platform, AppPath());
  window.Load();
  return app.exec();
}

}  // namespace vorlent
