// ai_test with no arguments: the main window, where a display exists.
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/cli/app_path.h"
#include "app/cli/exit_status.h"
#include "app/commands.h"
#include "app/window/display_probe.h"
#include "shell/frm_main.h"
#include "shell/qt_platform.h"

namespace vorlent {

namespace {

bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

int WindowCommand(int argc, char** argv) {
  // Without a display Qt aborts; the hint says how to run without one.
  if (!DisplayAvailable(CurrentDisplayEnv(), PathExists)) {
    std::fputs(kNoDisplayHint, stderr);
    return kExitBadArguments;
  }
  QApplication app(argc, argv);
  auto world = std::make_unique<World>();
  QtPlatform platform(ExitStatusOf);
  FrmMain window(*world, platform, AppPath());
  window.Load();
  return app.exec();
}

}  // namespace vorlent
