// Where the view's time goes at "as fast as possible": opens the view window
// on a scenario or a map (the default map as a sandbox when none is given),
// plays it at full speed and prints the status line once a second: frames
// run, each phase's cost and the share of the time spent painting. Ends
// after SECONDS lines (default 5); with PNG, the window's screen area is
// saved there first, showing tank WAVE's wave when given, at ZOOM (a
// number, or "fit": as the view opens by default; 1 unless given) and with
// the key list over the picture when the last argument is "help".
//   view_share [SECONDS] [SCENARIO.json | MAP] [PNG] [WAVE] [ZOOM] [help]
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/run/scenario.h"
#include "app/run/scenario_run.h"
#include "app/view/frm_view.h"
#include "app/view/sandbox.h"
#include "shell/qt_platform.h"
#include "world/map_loader.h"

int main(int argc, char** argv) {
  using namespace vorlent;
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::string path = argc > 2 && argv[2][0] != 0 ? argv[2] : VORLENT_DEFAULT_MAP;
  World world;
  KeyScript keys;
  const KeyScript no_keys;
  ScriptPlatform platform(no_keys);
  if (std::filesystem::path(path).extension() == ".json") {
    std::string refusal;
    const std::optional<Scenario> scenario = ReadScenarioFile(path, refusal);
    if (!scenario) return 1;
    world = scenario->world;
    if (!SetUpScenarioMap(*scenario, world, platform, std::filesystem::path(path).parent_path())) return 1;
    keys = scenario->keys;
  } else {
    if (!LoadMap(world, platform, path)) return 1;
    SetUpSandbox(world);
  }
  ViewOptions options;
  options.name = std::filesystem::path(path).filename().string();
  options.speed = ViewSpeed::kFastest;
  options.zoom = argc > 5 ? (std::string(argv[5]) == "fit" ? 0 : std::atof(argv[5])) : 1;
  FrmView window(world, keys, options);
  window.show();
  if (argc > 4) window.SetWaveTank(static_cast<i16>(std::atoi(argv[4])));
  if (argc > 6 && std::string(argv[6]) == "help") window.ToggleHelp();
  int shown = 0;
  QTimer lines;
  QObject::connect(&lines, &QTimer::timeout, [&] {
    std::printf("%s\n", window.status_text().toUtf8().constData());
    std::fflush(stdout);
    if (++shown < seconds) return;
    if (argc > 3)
      window.screen()
          ->grabWindow(0, window.x(), window.y(), window.frameGeometry().width(), window.frameGeometry().height())
          .save(argv[3]);
    EndProcessNow(0);
  });
  // Just after each status update of the window, which started first.
  QTimer::singleShot(1010, [&] { lines.start(1000); });
  return app.exec();
}
