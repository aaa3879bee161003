// The frame step as the bench runs it on the default map (every tank dead,
// ten route traces), each of its phases, and a busy frame of the game rules
// alone (12 key-steered tanks, 100 bullets, no tracing). The plain frame and
// loop run beside a copy of the unobserved forms they replaced, so the cost
// of being observable reads as a ratio within one run.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "sim/bullets.h"
#include "sim/frame_step.h"
#include "sim/tank_motion.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_tank_reference.h"
#include "world/headless_platform.h"
#include "world/map_loader.h"

namespace vorlent {
namespace {

// Keys held for the whole run; nothing else of the outside world is needed.
struct BenchPlatform : HeadlessPlatform {
  BenchPlatform() : HeadlessPlatform(stderr) {}
};

// The world of a test run: the default map, every other table zero.
World& BenchWorld(BenchPlatform& platform) {
  static World world;
  static bool loaded = false;
  if (!loaded && !LoadMap(world, platform, VORLENT_DEFAULT_MAP)) std::exit(1);
  loaded = true;
  return world;
}

template <class Step>
void RunFrames(benchmark::State& state, World& world, Step step) {
  step();  // the first frame creates the route grids
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    step();
    benchmark::ClobberMemory();
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(testing::AllocationCount() - before), benchmark::Counter::kAvgIterations);
  benchmark::DoNotOptimize(world.TankTable(1).RespawnTimer);
}

void BM_BenchFrame(benchmark::State& state) {
  BenchPlatform platform;
  World& world = BenchWorld(platform);
  RunFrames(state, world, [&] { FrameStep(world, platform); });
}
BENCHMARK(BM_BenchFrame);

// The frame step as it was before it could be observed: the baseline of
// BM_BenchFrame, out of line as the library's is.
[[gnu::noinline]] void UnobservedFrameStep(World& world, Platform& platform) {
  PollKeys(world, platform);
  TankUpkeep(world);
  ProcessBullets(world);
  TraceRoutes(world, platform);
}

void BM_BenchFrameBaseline(benchmark::State& state) {
  BenchPlatform platform;
  World& world = BenchWorld(platform);
  RunFrames(state, world, [&] { UnobservedFrameStep(world, platform); });
}
BENCHMARK(BM_BenchFrameBaseline);

// Counts the phases through the run-time hook, as `bench --phases` is told
// them, without reading a clock: the price of the hook alone.
struct PhaseCounter : FrameObserver {
  long phases = 0;
  void PhaseDone(FramePhase /*phase*/) override { ++phases; }
};

void BM_BenchFrameObserved(benchmark::State& state) {
  BenchPlatform platform;
  World& world = BenchWorld(platform);
  PhaseCounter counter;
  FrameObserver& observer = counter;
  RunFrames(state, world, [&] { FrameStep(world, platform, observer); });
  benchmark::DoNotOptimize(counter.phases);
}
BENCHMARK(BM_BenchFrameObserved);

// GameLoop itself, 100 frames an iteration: the yield ends the loop after
// the last by throwing.
struct StopLoop {};
constexpr int kLoopFrames = 100;

struct LoopPlatform : BenchPlatform {
  int frames_left = 0;
  void Yield() override {
    if (--frames_left == 0) throw StopLoop{};
  }
};

// The loop as it was before it could be observed: the baseline of BM_GameLoop.
[[noreturn, gnu::noinline]] void UnobservedGameLoop(World& world, Platform& platform, std::int32_t& frame_count) {
  for (;;) {
    UnobservedFrameStep(world, platform);
    frame_count = Increment32(frame_count);
    platform.Yield();
  }
}

template <class Loop>
void RunLoops(benchmark::State& state, Loop loop) {
  LoopPlatform platform;
  World& world = BenchWorld(platform);
  std::int32_t frame_count = 0;
  for (auto _ : state) {
    platform.frames_left = kLoopFrames;
    frame_count = 0;
    try {
      loop(world, platform, frame_count);
    } catch (const StopLoop&) {
    }
  }
  state.SetItemsProcessed(state.iterations() * kLoopFrames);
  benchmark::DoNotOptimize(frame_count);
}

void BM_GameLoop(benchmark::State& state) {
  RunLoops(state, [](World& world, Platform& platform, std::int32_t& frames) { GameLoop(world, platform, frames); });
}
BENCHMARK(BM_GameLoop);

void BM_GameLoopBaseline(benchmark::State& state) {
  RunLoops(state,
           [](World& world, Platform& platform, std::int32_t& frames) { UnobservedGameLoop(world, platform, frames); });
}
BENCHMARK(BM_GameLoopBaseline);

// The bench's frame without its ten traces: the share of the game rules.
void BM_BenchFrameRulesOnly(benchmark::State& state) {
  BenchPlatform platform;
  World& world = BenchWorld(platform);
  RunFrames(state, world, [&] {
    PollKeys(world, platform);
    TankUpkeep(world);
    ProcessBullets(world);
  });
}
BENCHMARK(BM_BenchFrameRulesOnly);

void BM_BenchPollKeys(benchmark::State& state) {
  BenchPlatform platform;
  World& world = BenchWorld(platform);
  RunFrames(state, world, [&] { PollKeys(world, platform); });
}
BENCHMARK(BM_BenchPollKeys);

void BM_BenchTankUpkeep(benchmark::State& state) {
  BenchPlatform platform;
  World& world = BenchWorld(platform);
  RunFrames(state, world, [&] { TankUpkeep(world); });
}
BENCHMARK(BM_BenchTankUpkeep);

// The collision tests of the bench's upkeep (twelve dead tanks at
// (-16, -16)): TestTank against its first version, the baseline of the
// same run.
template <bool (*kTest)(const World&, i16)>
void TestEveryTank(benchmark::State& state) {
  BenchPlatform platform;
  World& world = BenchWorld(platform);
  TankUpkeep(world);
  int hits = 0;
  RunFrames(state, world, [&] {
    for (int i = world.TankTable.kLower; i <= world.TankTable.kUpper; ++i) hits += kTest(world, static_cast<i16>(i));
  });
  benchmark::DoNotOptimize(hits);
}
void BM_BenchTestTanks(benchmark::State& state) { TestEveryTank<TestTank>(state); }
BENCHMARK(BM_BenchTestTanks);
void BM_BenchTestTanksReference(benchmark::State& state) { TestEveryTank<testing::TestTankReference>(state); }
BENCHMARK(BM_BenchTestTanksReference);

void BM_BenchProcessBullets(benchmark::State& state) {
  BenchPlatform platform;
  World& world = BenchWorld(platform);
  RunFrames(state, world, [&] { ProcessBullets(world); });
}
BENCHMARK(BM_BenchProcessBullets);

void BM_BenchTraceRoutes(benchmark::State& state) {
  BenchPlatform platform;
  World& world = BenchWorld(platform);
  RunFrames(state, world, [&] { TraceRoutes(world, platform); });
}
BENCHMARK(BM_BenchTraceRoutes);

// 12 live tanks in the open rows 2 and 14, each steered by its own keys and
// holding fire; 100 weapon-1 bullets spread over the middle of the map.
struct BusyWorld {
  World world;
  World start;
  BenchPlatform platform;

  BusyWorld() {
    if (!LoadMap(world, platform, VORLENT_DEFAULT_MAP)) std::exit(1);
    for (int i = 1; i <= kTanks; ++i) {
      Tank& t = world.TankTable(i);
      t.X = static_cast<i16>(64 + 96 * ((i - 1) % 6));
      t.Y = static_cast<i16>(i <= 6 ? 48 : 432);
      t.Alive = kTrue;
      t.Team = static_cast<i16>(i % 2);
      const auto key = static_cast<i16>(10 * i);
      world.PlayerTable(i) = PlayerSlot{kTrue,
                                        key,
                                        static_cast<i16>(key + 1),
                                        static_cast<i16>(key + 2),
                                        static_cast<i16>(key + 3),
                                        0,
                                        static_cast<i16>(key + 4)};
      platform.held_keys.Hold(key + 4);                     // fire
      platform.held_keys.Hold(key + (i % 2 == 0 ? 2 : 3));  // left or right
    }
    for (int k = 1; k <= kBullets; ++k) {
      world.BulletTable(k) = Bullet{kTrue,
                                    static_cast<i16>(40 + 56 * ((k - 1) % 10)),
                                    static_cast<i16>(112 + 28 * ((k - 1) / 10)),
                                    0,
                                    0,
                                    static_cast<i16>(k % 4),
                                    static_cast<i16>(1 + k % kTanks),
                                    1};
    }
    start = world;
  }
  // Back to the first frame's state; the same-sized map is copied in place.
  void Reset() {
    world.TankTable = start.TankTable;
    world.PlayerTable = start.PlayerTable;
    world.BulletTable = start.BulletTable;
    world.Map = start.Map;
  }
};

void BM_BusyFrame(benchmark::State& state) {
  static BusyWorld busy;
  World& world = busy.world;
  RunFrames(state, world, [&] {
    busy.Reset();
    PollKeys(world, busy.platform);
    TankUpkeep(world);
    ProcessBullets(world);
  });
}
BENCHMARK(BM_BusyFrame);

// The reset alone, to subtract from the busy frame.
void BM_BusyReset(benchmark::State& state) {
  static BusyWorld busy;
  RunFrames(state, busy.world, [&] { busy.Reset(); });
}
BENCHMARK(BM_BusyReset);

}  // namespace
}  // namespace vorlent
