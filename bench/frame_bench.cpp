// The frame step as the bench runs it on the default map (every tank dead,
// ten route traces), each of its phases, and a busy frame of the game rules
// alone (12 key-steered tanks, 100 bullets, no tracing).
#include <benchmark/benchmark.h>

#include <bitset>
#include <cstdio>
#include <cstdlib>

#include "sim/bullets.h"
#include "sim/frame_step.h"
#include "sim/tank_motion.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_tank_reference.h"
#include "world/map_loader.h"

namespace vorlent {
namespace {

// Keys held for the whole run; nothing else of the outside world is needed.
class BenchPlatform : public Platform {
 public:
  std::bitset<256> held;
  void Yield() override {}
  void MessageBox(std::string_view text) override { std::fprintf(stderr, "%.*s\n", int(text.size()), text.data()); }
  std::uint16_t GetAsyncKeyState(std::int32_t vk) override {
    return vk >= 0 && vk < 256 && held[static_cast<std::size_t>(vk)] ? 0x8000 : 0;
  }
  [[noreturn]] void EndProgram(int status, const RunError*) override { std::exit(status); }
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
      platform.held[static_cast<std::size_t>(key + 4)] = true;                     // fire
      platform.held[static_cast<std::size_t>(key + (i % 2 == 0 ? 2 : 3))] = true;  // left or right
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
