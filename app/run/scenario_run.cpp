#include "app/run/scenario_run.h"

#include "ai/route_trace.h"
#include "sim/frame_step.h"

namespace vorlent {

void PlaceMap(World& world, const MapImage& map) {
  world.Map.Recreate(map.width, map.height);
  world.MapWidth = map.width;
  world.MapHeight = map.height;
  for (int c = 1; c <= map.width; ++c)
    for (int r = 1; r <= map.height; ++r) world.Map.Set(c, r, map.tile(c, r));
}

RunOutcome RunFrames(World& world, ScriptPlatform& platform, std::int32_t frames) {
  RunOutcome outcome;
  try {
    while (outcome.frames < frames) {
      platform.SetFrame(outcome.frames + 1);
      FrameStep(world, platform);
      ++outcome.frames;
    }
  } catch (const RunError& error) {
    outcome.failure = RunFailure{error.code(), UnhandledErrorReport(error)};
  } catch (const ProgramEnded& ended) {
    // The tracer's handler showed its report, then ended the program.
    RunFailure failure;
    if (ended.cause) failure = RunFailure{ended.cause->code(), TraceErrorReport(*ended.cause)};
    if (!platform.boxes.empty()) failure.report = platform.boxes.back();
    outcome.failure = failure;
  }
  return outcome;
}

}  // namespace vorlent
