// What `ai_test run` pays for frame pictures when none is asked for: the
// runner's plain path against the loop it replaced (written out here as the
// baseline) and against the path that calls an observer after each frame.
// The world is the default map with every tank dead: ten traces a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/run/scenario_run.h"
#include "sim/frame_step.h"
#include "world/map_loader.h"

namespace vorlent {
namespace {

constexpr std::int32_t kFrames = 1000;

World& DefaultWorld() {
  static World world;
  static bool loaded = false;
  if (!loaded) {
    const KeyScript none;
    ScriptPlatform platform(none);
    if (!LoadMap(world, platform, VORLENT_DEFAULT_MAP)) std::exit(1);
    loaded = true;
  }
  return world;
}

// The runner's loop before it could call an observer.
RunOutcome BaselineRunFrames(World& world, ScriptPlatform& platform, std::int32_t frames) {
  RunOutcome outcome;
  try {
    while (outcome.frames < frames) {
      platform.SetFrame(outcome.frames + 1);
      FrameStep(world, platform);
      ++outcome.frames;
    }
  } catch (const RunError& error) {
    outcome.failure = FailureOf(error);
  }
  return outcome;
}

template <class Run>
void Frames(benchmark::State& state, Run run) {
  World& world = DefaultWorld();
  const KeyScript none;
  ScriptPlatform platform(none);
  for (auto _ : state) benchmark::DoNotOptimize(run(world, platform).frames);
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_RunFramesBaseline(benchmark::State& state) {
  Frames(state, [](World& w, ScriptPlatform& p) { return BaselineRunFrames(w, p, kFrames); });
}
void BM_RunFramesPlain(benchmark::State& state) {
  Frames(state, [](World& w, ScriptPlatform& p) { return RunFrames(w, p, kFrames); });
}
void BM_RunFramesObserved(benchmark::State& state) {
  std::int32_t last = 0;
  const std::function<void(std::int32_t)> observer = [&](std::int32_t frame) { last = frame; };
  Frames(state, [&](World& w, ScriptPlatform& p) { return RunFrames(w, p, kFrames, observer); });
  benchmark::DoNotOptimize(last);
}
// Interleaved, so that a drift of the machine's speed touches all three.
BENCHMARK(BM_RunFramesBaseline)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RunFramesPlain)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RunFramesObserved)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace vorlent
