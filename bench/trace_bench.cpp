// Route tracing, literal against the frontier tracer, the bit wave (as the
// game dispatches it, and its portable and its wide step) and the column
// wave (portable and wide): the default
// map as the test run traces it (tank at (-16, -16), target (2, 2)) and open
// arenas with a wall ring.
// Reports time per trace, time per grid cell and heap allocations per trace.
// The ratios against Fast in one run are the figures to compare.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "ai/route_trace.h"
#include "tests/support/allocation_counter.h"
#include "world/headless_platform.h"
#include "world/map_loader.h"

namespace vorlent {
namespace {

constexpr i16 kTank = 3;

void LoadDefaultMap(World& world) {
  HeadlessPlatform platform;
  if (!LoadMap(world, platform, std::string(VORLENT_SOURCE_DIR) + "/maps/death.map")) std::abort();
}

// An n x n arena of open floor inside a ring of walls.
void MakeArena(World& world, int n) {
  world.MapWidth = static_cast<i16>(n);
  world.MapHeight = static_cast<i16>(n);
  world.Map.Recreate(n, n);
  for (int c = 1; c <= n; ++c) {
    for (int r = 1; r <= n; ++r) world.Map.Set(c, r, c == 1 || r == 1 || c == n || r == n ? 3 : 0);
  }
}

void Trace(benchmark::State& state, TraceRouteFn* trace, int arena) {
  World world;
  if (arena == 0) {
    LoadDefaultMap(world);
  } else {
    MakeArena(world, arena);
  }
  world.TankTable(kTank).X = -16;
  world.TankTable(kTank).Y = -16;
  const RouteTarget target{2, 2};
  int scans = trace(world, kTank, target);  // the grid and the buffers take their sizes
  const std::uint8_t* grid = world.RouteTable(kTank).Grid.data();
  int grid_moves = 0;
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = vorlent::testing::AllocationCount();
    scans = trace(world, kTank, target);
    allocations += vorlent::testing::AllocationCount() - before;
    benchmark::DoNotOptimize(world.RouteTable(kTank).Grid.data());
    grid_moves += world.RouteTable(kTank).Grid.data() != grid;
    grid = world.RouteTable(kTank).Grid.data();
  }
  const double cells = static_cast<double>(world.MapWidth) * world.MapHeight;
  state.counters["scans"] = scans;
  state.counters["per_cell"] =
      benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_trace"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["grid_reallocs"] = grid_moves;
}

void Literal(benchmark::State& state) { Trace(state, &TraceRouteLiteral, static_cast<int>(state.range(0))); }
void Fast(benchmark::State& state) { Trace(state, &TraceRouteFast, static_cast<int>(state.range(0))); }
// The tracer the game runs: the bit wave where it measured faster.
void BitWave(benchmark::State& state) { Trace(state, &TraceRouteBitWave, static_cast<int>(state.range(0))); }
void BitWavePortable(benchmark::State& state) {
  Trace(state, &TraceRouteBitWavePortable, static_cast<int>(state.range(0)));
}
void BitWaveWide(benchmark::State& state) {
  if (!BitWaveWideAvailable()) {
    state.SkipWithError("this CPU has no AVX2");
    return;
  }
  Trace(state, &TraceRouteBitWaveWide, static_cast<int>(state.range(0)));
}

// The column wave (one word per column), plain and with AVX2.
void ColumnWavePortable(benchmark::State& state) {
  Trace(state, &TraceRouteColumnWavePortable, static_cast<int>(state.range(0)));
}
void ColumnWaveWide(benchmark::State& state) {
  if (!BitWaveWideAvailable()) {
    state.SkipWithError("this CPU has no AVX2");
    return;
  }
  Trace(state, &TraceRouteColumnWaveWide, static_cast<int>(state.range(0)));
}

// Argument 0 is the default map, otherwise the arena's side.
void Sizes(benchmark::internal::Benchmark* b) {
  for (const int arena : {0, 16, 32, 48, 64, 256, 1024}) b->Arg(arena);
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(Literal)->Apply(Sizes);
BENCHMARK(Fast)->Apply(Sizes);
BENCHMARK(BitWave)->Apply(Sizes);
BENCHMARK(BitWavePortable)->Apply(Sizes);
BENCHMARK(BitWaveWide)->Apply(Sizes);
BENCHMARK(ColumnWavePortable)->Apply(Sizes);
BENCHMARK(ColumnWaveWide)->Apply(Sizes);

}  // namespace
}  // namespace vorlent
