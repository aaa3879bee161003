/*
 * Turns a scenario file into a parsed scenario, puts its map into a world and steps that world
 * until the asked number of frames is done or an error ends the run. RunFrames and RunScenario
 * share one loop, RunFramesThen, which picks the keys of a frame, steps the world and then tells
 * the observer. Tiles written in the scenario are placed by RunScenario itself, but a map file
 * must have been loaded by the caller before the run. Run-time errors raised by placing or
 * stepping come back inside the RunOutcome.
 */
#include "app/run/scenario_run.h"

#include "ai/route_trace.h"
#include "app/cli/file_text.h"
#include "app/cli/json_read.h"
#include "sim/frame_step.h"
#include "world/map_loader.h"

namespace vorlent {

namespace {

// The frames of a run, after placing `tiles` (when not null), an error of
// either reported alike; `after_frame` is inlined, so the plain run pays
// nothing for the observed one.
template <class AfterFrame>
RunOutcome RunFramesThen(World& world, ScriptPlatform& platform, std::int32_t frames, const MapImage* tiles,
                         const AfterFrame& after_frame) {
  RunOutcome outcome;
  try {
    if (tiles != nullptr) PlaceMap(world, *tiles);
  } catch (const RunError& error) {
    // outcome.frames is still 0 here, so the caller sees a run that failed before its first frame.
    outcome.failure = FailureOf(error);
    return outcome;
  }
  // outcome.frames is loop counter and result at once: StepFrame takes it by reference and
  // advances it after a completed step. A count of zero or less runs nothing.
  while (outcome.frames < frames) {
    // Script frames count from 1 while the counter holds completed frames, so with 0 completed the
    // step sees the keys of frame 1.
    platform.SetFrame(outcome.frames + 1);
    outcome.failure = StepFrame(world, platform, outcome.frames);
    if (outcome.failure) break;
    // StepFrame has already advanced the counter, so the first call passes 1.
    after_frame(outcome.frames);
  }
  return outcome;
}

}  // namespace

void PlaceMap(World& world, const MapImage& map) {
  // Recreate comes first: if it raises, MapWidth and MapHeight keep their old values.
  world.Map.Recreate(map.width, map.height);
  world.MapWidth = map.width;
  world.MapHeight = map.height;
  for (int c = 1; c <= map.width; ++c)
    for (int r = 1; r <= map.height; ++r) world.Map.Set(c, r, map.tile(c, r));
}

std::optional<Scenario> ReadScenarioFile(const std::string& path, std::string& refusal) {
  std::string text, reason;
  if (!ReadWholeFile(path, kMaxScenarioBytes, text, reason)) {
    refusal = "cannot read " + ShownPath(path) + ": " + reason;
    return std::nullopt;
  }
  try {
    // Only a ScenarioRefused becomes a refusal text; other exceptions pass through to the caller.
    return ParseScenario(text);
  } catch (const ScenarioRefused& refused) {
    refusal = path + ": " + refused.what();
    return std::nullopt;
  }
}

bool LoadScenarioMapFile(const Scenario& scenario, World& world, ScriptPlatform& platform,
                         const std::filesystem::path& folder) {
  const auto* file = std::get_if<std::string>(&scenario.map);
  // A scenario that holds tiles counts as success with nothing loaded. An absolute file name
  // replaces `folder`, as the path operator / defines.
  return file == nullptr || LoadMap(world, platform, (folder / *file).string());
}

bool SetUpScenarioMap(const Scenario& scenario, World& world, ScriptPlatform& platform,
                      const std::filesystem::path& folder) {
  if (!LoadScenarioMapFile(scenario, world, platform, folder)) return false;
  if (const auto* image = std::get_if<MapImage>(&scenario.map)) PlaceMap(world, *image);
  return true;
}

RunOutcome RunFrames(World& world, ScriptPlatform& platform, std::int32_t frames) {
  return RunFramesThen(world, platform, frames, nullptr, [](std::int32_t) {});
}

RunOutcome RunFrames(World& world, ScriptPlatform& platform, std::int32_t frames,
                     const std::function<void(std::int32_t frame)>& after_frame) {
  return RunFramesThen(world, platform, frames, nullptr, after_frame);
}

RunOutcome RunScenario(Scenario& scenario, ScriptPlatform& platform, std::int32_t frames) {
  return RunFramesThen(scenario.world, platform, frames, std::get_if<MapImage>(&scenario.map), [](std::int32_t) {});
}

RunOutcome RunScenario(Scenario& scenario, ScriptPlatform& platform, std::int32_t frames,
                       const std::function<void(std::int32_t frame)>& after_frame) {
  return RunFramesThen(scenario.world, platform, frames, std::get_if<MapImage>(&scenario.map), after_frame);
}

RunFailure FailureOf(const RunError& error) { return RunFailure{error.code(), UnhandledErrorReport(error)}; }

RunFailure FailureOf(const ProgramEnded& ended, const ScriptPlatform& platform) {
  // The tracer's handler showed its report, then ended the program.
  RunFailure failure;
  // Without a cause the number stays 0 and the report empty, unless a box was shown.
  if (ended.cause) failure = RunFailure{ended.cause->code(), TraceErrorReport(*ended.cause)};
  // The last box replaces the text built from the cause; the number stays.
  if (!platform.boxes.empty()) failure.report = platform.boxes.back();
  return failure;
}

}  // namespace vorlent
