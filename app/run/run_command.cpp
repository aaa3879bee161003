// ai_test run SCENARIO.json
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "app/cli/command_line.h"
#include "app/cli/exit_status.h"
#include "app/cli/file_text.h"
#include "app/cli/json_text.h"
#include "app/commands.h"
#include "app/run/scenario.h"
#include "app/run/scenario_run.h"
#include "app/run/state_json.h"
#include "world/map_loader.h"

namespace vorlent {

namespace {

// Loads the scenario's map file, when it names one; false when it did not
// load (the loader's message is then on stderr). Tiles given in the scenario
// are placed by RunScenario.
bool LoadMapFile(const Scenario& scenario, World& world, ScriptPlatform& platform,
                 const std::filesystem::path& folder) {
  const auto* file = std::get_if<std::string>(&scenario.map);
  if (file == nullptr || LoadMap(world, platform, (folder / *file).string())) return true;
  for (const std::string& text : platform.boxes) std::cerr << text << "\n";
  return false;
}

int Run(const std::string& scenario_path) {
  std::string text;
  if (!ReadInputFile("ai_test run", scenario_path, text)) return kExitBadArguments;
  Scenario scenario;
  try {
    scenario = ParseScenario(text);
  } catch (const ScenarioRefused& refused) {
    std::cerr << "ai_test run: " << scenario_path << ": " << refused.what() << "\n";
    return kExitBadArguments;
  }

  World& world = scenario.world;
  ScriptPlatform platform(scenario.keys);
  if (!LoadMapFile(scenario, world, platform, std::filesystem::path(scenario_path).parent_path()))
    return kExitLoadFailed;
  const RunOutcome outcome = RunScenario(scenario, platform, scenario.frames);

  std::cout << JsonText(StateJson(world, outcome.frames, outcome.failure)) << "\n";
  if (!outcome.failure) return kExitOk;
  std::cerr << outcome.failure->report << "\n";
  return kExitRunError;
}

}  // namespace

int RunCommand(int argc, char** argv) {
  CLI::App app{"Runs frames of the game on a world set up from a scenario and prints the state as JSON", "ai_test run"};
  std::string scenario_path;
  app.add_option("SCENARIO", scenario_path, "scenario file (JSON)")->required();
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  return Run(scenario_path);
}

}  // namespace vorlent
