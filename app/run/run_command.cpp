// ai_test run SCENARIO.json
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "app/cli/exit_status.h"
#include "app/cli/file_text.h"
#include "app/cli/output.h"
#include "app/commands.h"
#include "app/run/scenario.h"
#include "app/run/scenario_run.h"
#include "app/run/state_json.h"
#include "world/map_loader.h"

namespace vorlent {

namespace {

// Loads or places the scenario's map; false when the map file did not load
// (the loader's message is then on stderr).
bool SetUpMap(Scenario& scenario, World& world, ScriptPlatform& platform, const std::filesystem::path& folder) {
  if (const auto* file = std::get_if<std::string>(&scenario.map)) {
    if (LoadMap(world, platform, (folder / *file).string())) return true;
    for (const std::string& text : platform.boxes) std::cerr << text << "\n";
    return false;
  }
  if (const auto* image = std::get_if<MapImage>(&scenario.map)) PlaceMap(world, *image);
  return true;
}

// Scenarios are written by hand or by tools for single cases; one larger
// than this is no scenario, and reading it would only cost memory.
constexpr std::uint64_t kMaxScenarioBytes = 64 * 1024 * 1024;

int Run(const std::string& scenario_path) {
  std::string text, reason;
  if (!ReadWholeFile(scenario_path, kMaxScenarioBytes, text, reason)) {
    std::cerr << "ai_test run: cannot read " << scenario_path << ": " << reason << "\n";
    return kExitBadArguments;
  }
  Scenario scenario;
  try {
    scenario = ParseScenario(text);
  } catch (const ScenarioRefused& refused) {
    std::cerr << "ai_test run: " << scenario_path << ": " << refused.what() << "\n";
    return kExitBadArguments;
  }

  World& world = scenario.world;
  ScriptPlatform platform(scenario.keys);
  RunOutcome outcome;
  try {
    if (!SetUpMap(scenario, world, platform, std::filesystem::path(scenario_path).parent_path()))
      return kExitLoadFailed;
  } catch (const RunError& error) {
    outcome.failure = RunFailure{error.code(), UnhandledErrorReport(error)};
  }
  if (!outcome.failure) outcome = RunFrames(world, platform, scenario.frames);

  Output out;
  WriteStateJson(world, outcome.frames, outcome.failure, [&out](std::string_view part) { out.Write(part); });
  out.Write("\n");
  if (!out.Finish()) return out.Report("run");
  if (!outcome.failure) return kExitOk;
  std::cerr << outcome.failure->report << "\n";
  return kExitRunError;
}

}  // namespace

int RunCommand(int argc, char** argv) {
  CLI::App app{"Runs frames of the game on a world set up from a scenario and prints the state as JSON", "ai_test run"};
  std::string scenario_path;
  app.add_option("SCENARIO", scenario_path, "scenario file (JSON)")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line, like every other refusal of the command line.
    std::cerr << "ai_test run: " << e.what() << "\n";
    return kExitBadArguments;
  }
  return Run(scenario_path);
}

}  // namespace vorlent
