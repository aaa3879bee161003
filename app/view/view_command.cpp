// ai_test view [SCENARIO.json | MAP] [--scale S] [--paused] [--record FILE.json]: the view window.
#include <QApplication>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/cli/app_path.h"
#include "app/cli/command_help.h"
#include "app/cli/command_line.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/output.h"
#include "app/cli/tracer_option.h"
#include "app/run/scenario.h"
#include "app/run/scenario_run.h"
#include "app/view/close_on_signal.h"
#include "app/view/frm_view.h"
#include "app/view/sandbox.h"
#include "app/window/display_probe.h"
#include "sim/test_run.h"
#include "world/map_loader.h"

namespace vorlent {

namespace {

// The scale stays text until it has been checked, and an empty one tells a missing option from a
// given number.
struct ViewArgs {
  std::string path;   // empty: the default map
  std::string scale;  // empty: as large as fits the screen
  bool paused = false;
  std::string record;
};

// The number of a checked --scale, in any locale.
double ScaleOf(const std::string& text) {
  // A failed parse would leave 0, which is why the validator tests the digits before it calls
  // this.
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// --scale: digits with an optional fraction ("0.5", "2"), within the zooms
// the view draws.
CLI::Validator ScaleNumber() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        const std::size_t point = text.find('.');
        const std::string whole = text.substr(0, point);
        const std::string part = point == std::string::npos ? "0" : text.substr(point + 1);
        // Both sides of the point need one to nine digits, so ".5", "2.", "-1", "1e3" and "1.2.3"
        // are all refused before any conversion.
        const auto digits = [](const std::string& s) {
          return !s.empty() && s.size() <= 9 &&
                 std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (!digits(whole) || !digits(part)) return "not a decimal number (such as 0.5 or 2): " + text;
        const double value = ScaleOf(text);
        // Both bounds are allowed. std::to_string writes six decimals, so the lower bound is cut
        // to four characters: 0.050000 becomes 0.05.
        if (value < kMinViewZoom || value > kMaxViewZoom)
          return "outside " + std::to_string(kMinViewZoom).substr(0, 4) + ".." + std::to_string(int(kMaxViewZoom)) +
                 ": " + text;
        // An empty string is how a CLI11 validator accepts the value.
        return "";
      },
      "NUMBER");
}

// What the view starts from: a world set up from a scenario or a sandbox on
// a map, with the keys of the scenario's script.
struct ViewStart {
  World world;
  KeyScript keys;
  std::int32_t frames = 0;  // the scenario's frames; 0 for a sandbox
};

// The extension alone decides, in any letter case: DUEL.JSON is read as a scenario, while
// maze-63.map or a name without an extension is taken as a map. The cast to unsigned char matters
// because std::tolower is undefined for negative values.
bool IsScenarioPath(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".json";
}

// The start world, or the exit status after the reason was printed.
int LoadStart(const std::string& path, ViewStart& start) {
  // Loading needs a platform but no keys, so an empty script serves; its boxes collect the
  // messages that are printed when loading fails.
  const KeyScript no_keys;
  ScriptPlatform platform(no_keys);
  if (!IsScenarioPath(path)) {
    if (!LoadMap(start.world, platform, path)) {
      for (const std::string& message : platform.boxes) std::cerr << message << "\n";
      return kExitLoadFailed;
    }
    SetUpSandbox(start.world);
    return kExitOk;
  }
  std::string refusal;
  std::optional<Scenario> scenario = ReadScenarioFile(path, refusal);
  if (!scenario) {
    std::cerr << "ai_test view: " << refusal << "\n";
    return kExitBadArguments;
  }
  try {
    start.world = scenario->world;
    // The scenario's own folder is passed along, such as examples for examples/duel.json, so the
    // map setup does not depend on the current directory alone.
    if (!SetUpScenarioMap(*scenario, start.world, platform, std::filesystem::path(path).parent_path())) {
      for (const std::string& message : platform.boxes) std::cerr << message << "\n";
      return kExitLoadFailed;
    }
  } catch (const RunError& error) {
    std::cerr << FailureOf(error).report << "\n";
    return kExitRunError;
  }
  // The keys are moved out last, since the map setup above still reads the whole scenario.
  start.keys = std::move(scenario->keys);
  start.frames = scenario->frames;
  return kExitOk;
}

// A recording that cannot be written is said before the session is played,
// not when the window closes: the temporary file it would be written to
// is made and removed again (the recording itself is still written through
// one at the end). A FIFO or a device is left alone, as opening it would
// be its one use.
bool RecordingCanBeWritten(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
      !std::filesystem::is_directory(status))
    return true;
  Output probe(path, "the recording ");
  if (probe.ok()) return true;
  probe.Report("view");
  return false;
}

}  // namespace

int ViewCommand(int argc, char** argv) {
  CLI::App app{"A window that runs and paints the world; the keyboard steers the player slots", "ai_test view"};
  ViewArgs args;
  app.add_option("PATH", args.path, "a scenario (.json) or a map file; default: the default map, as a sandbox");
  app.add_option("--scale", args.scale,
                 "picture pixels per game pixel, 0.05..8 (such as 0.5); default: fits the screen")
      ->option_text("S")
      ->check(ScaleNumber());
  app.add_flag("--paused", args.paused, "start paused");
  app.add_option("--record", args.record,
                 "on closing and on F10, write the session as a scenario that run replays to the state shown")
      ->option_text("FILE.json");
  AddTracerOption(app);
  UseCommandHelp(app, {{"ai_test view [SCENARIO.json | MAP] [--scale S] [--paused] [--record FILE.json]"},
                       {},
                       {{"ai_test view examples/duel.json", "the duel played in a window; your keys add to its own"},
                        {"ai_test view", "a sandbox on the default map: arrows and Enter steer tank 1"},
                        {"ai_test view maps/maze-63.map --record /tmp/maze.json",
                         "a sandbox on the maze, what you play written as a scenario when the window closes"}},
                       {{kExitOk, "the window was closed"},
                        StandardExit(kExitLoadFailed),
                        {kExitBadArguments, "bad arguments, a refused scenario, or no display to open a window on"},
                        {kExitOutputFailed, "--record: the recording could not be written (the reason on stderr)"}}});
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  if (!args.record.empty() && !RecordingCanBeWritten(args.record)) return kExitOutputFailed;
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  // An unknown QT_QPA_PLATFORM or a display that cannot be reached would
  // make the toolkit abort: its start is tried in a child first.
  if (!WindowCanOpen([&] { QApplication probe(qt_argc, qt_argv); })) {
    std::cerr << kNoDisplayHint;
    return kExitBadArguments;
  }
  const std::string path = args.path.empty() ? DefaultMapPath(DataFolder()) : args.path;
  auto start = std::make_unique<ViewStart>();
  if (const int status = LoadStart(path, *start); status != kExitOk) return status;

  QApplication qt(qt_argc, qt_argv);
  ViewOptions options;
  options.name = std::filesystem::path(path).filename().string() + (start->frames == 0 ? " (sandbox)" : "");
  options.pause_at = start->frames;
  options.play = !args.paused;
  options.zoom = args.scale.empty() ? 0 : ScaleOf(args.scale);
  options.record_path = args.record;
  FrmView window(start->world, std::move(start->keys), options);
  std::optional<CloseOnSignal> closer;
  if (!options.record_path.empty()) closer.emplace(window);
  window.show();
  const int status = qt.exec();
  const bool lost = !window.record_error().empty();
  if (lost) std::cerr << "ai_test view: " << window.record_error() << "\n";
  if (closer && closer->signal() != 0) closer->EndBySignal();
  return lost ? kExitOutputFailed : status;
}

}  // namespace vorlent
