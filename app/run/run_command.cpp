// ai_test run SCENARIO.json [--png FILE] [--every N --frames DIR] [--route T] [--scale S]
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "app/cli/decimal_option.h"
#include "app/cli/exit_status.h"
#include "app/cli/output.h"
#include "app/commands.h"
#include "app/run/scenario.h"
#include "app/run/scenario_run.h"
#include "app/run/state_json.h"
#ifdef VORLENT_WORLD_PICTURE
#include "app/run/run_pictures.h"
#include "shell/world_painter.h"
#endif

namespace vorlent {

namespace {

struct RunArgs {
  std::string scenario_path;
#ifdef VORLENT_WORLD_PICTURE
  PictureArgs pictures;
#endif
};

#ifdef VORLENT_WORLD_PICTURE
// The frames, with a picture after each N-th one when asked for; without
// pictures the plain runner runs.
RunOutcome RunWithPictures(World& world, ScriptPlatform& platform, std::int32_t frames, RunPictures* pictures) {
  if (pictures == nullptr) return RunFrames(world, platform, frames);
  return RunFrames(world, platform, frames, [&](std::int32_t frame) { pictures->AfterFrame(world, frame); });
}
#endif

int Run(const RunArgs& args) {
  const std::string& scenario_path = args.scenario_path;
  std::string refusal;
  std::optional<Scenario> read = ReadScenarioFile(scenario_path, refusal);
  if (!read) {
    std::cerr << "ai_test run: " << refusal << "\n";
    return kExitBadArguments;
  }
  Scenario& scenario = *read;

  World& world = scenario.world;
  ScriptPlatform platform(scenario.keys);
  RunOutcome outcome;
  try {
    if (!SetUpScenarioMap(scenario, world, platform, std::filesystem::path(scenario_path).parent_path())) {
      for (const std::string& message : platform.boxes) std::cerr << message << "\n";
      return kExitLoadFailed;
    }
  } catch (const RunError& error) {
    outcome.failure = FailureOf(error);
  }
#ifdef VORLENT_WORLD_PICTURE
  std::optional<RunPictures> pictures;
  if (args.pictures.any()) pictures.emplace(args.pictures).Prepare();
  if (!outcome.failure) outcome = RunWithPictures(world, platform, scenario.frames, pictures ? &*pictures : nullptr);
  if (pictures) pictures->Final(world, outcome.frames, outcome.failure);
#else
  if (!outcome.failure) outcome = RunFrames(world, platform, scenario.frames);
#endif

  Output out;
  WriteStateJson(world, outcome.frames, outcome.failure, [&out](std::string_view part) { out.Write(part); });
  out.Write("\n");
  if (!out.Finish()) return out.Report("run");
  if (outcome.failure) std::cerr << outcome.failure->report << "\n";
#ifdef VORLENT_WORLD_PICTURE
  if (pictures && !pictures->error().empty()) {
    std::cerr << "ai_test run: " << pictures->error() << "\n";
    return kExitOutputFailed;
  }
#endif
  return outcome.failure ? kExitRunError : kExitOk;
}

// The picture options; without Qt they are refused.
void AddPictureOptions(CLI::App& app, RunArgs& args) {
#ifdef VORLENT_WORLD_PICTURE
  PictureArgs& p = args.pictures;
  app.add_option("--png", p.png, "picture of the state after the run (or at its run-time error)");
  auto* every = app.add_option("--every", p.every, "a picture after every N-th frame")
                    ->check(DecimalInteger())
                    ->check(CLI::Range(1, INT32_MAX));
  auto* dir = app.add_option("--frames", p.frames_dir, "folder of the frame pictures, frame-NNNNNN.png");
  every->needs(dir);
  dir->needs(every);
  app.add_option("--route", p.route, "overlay tank T's route grid")
      ->check(DecimalInteger())
      ->check(CLI::Range(1, kTanks));
  app.add_option("--scale", p.scale, "image pixels per game pixel")
      ->check(DecimalInteger())
      ->check(CLI::Range(1, kMaxWorldScale));
#else
  (void)args;
  for (const char* name : {"--png", "--every", "--frames", "--route", "--scale"}) {
    app.add_option_function<std::string>(
        name, [](const std::string&) { throw CLI::ValidationError("this build cannot draw pictures (no Qt)"); });
  }
#endif
}

}  // namespace

int RunCommand(int argc, char** argv) {
  CLI::App app{"Runs frames of the game on a world set up from a scenario and prints the state as JSON", "ai_test run"};
  RunArgs args;
  app.add_option("SCENARIO", args.scenario_path, "scenario file (JSON)")->required();
  AddPictureOptions(app, args);
  try {
    app.parse(argc, argv);
#ifdef VORLENT_WORLD_PICTURE
    const PictureArgs& p = args.pictures;
    if (!p.any() && (p.route != 0 || p.scale != 1))
      throw CLI::ValidationError("--route and --scale need --png or --every");
#endif
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line, like every other refusal of the command line.
    std::cerr << "ai_test run: " << e.what() << "\n";
    return kExitBadArguments;
  }
  return Run(args);
}

}  // namespace vorlent
