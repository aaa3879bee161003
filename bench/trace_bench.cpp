// Route tracing, every tracer a user can pick (literal, frontier, plain,
// avx2): the default map as the test run traces it (tank at (-16, -16),
// the frame's route target), open arenas with a wall ring and strips. Reports time per
// trace, time per grid cell and heap allocations per trace. The ratios
// against the frontier tracer in one run are the figures to compare.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "ai/tracers.h"
#include "sim/frame_step.h"
#include "tests/support/allocation_counter.h"
#include "world/geometry.h"
#include "world/headless_platform.h"
#include "world/map_loader.h"

namespace vorlent {
namespace {

constexpr i16 kTank = kFirstTracedTank;

void LoadDefaultMap(World& world) {
  HeadlessPlatform platform;
  if (!LoadMap(world, platform, std::string(VORLENT_SOURCE_DIR) + "/maps/death.map")) std::abort();
}

// A w x h arena of open floor inside a ring of walls.
void MakeArena(World& world, int w, int h) {
  world.MapWidth = static_cast<i16>(w);
  world.MapHeight = static_cast<i16>(h);
  world.Map.Recreate(w, h);
  for (int c = 1; c <= w; ++c) {
    for (int r = 1; r <= h; ++r) world.Map.Set(c, r, c == 1 || r == 1 || c == w || r == h ? kStoneTile : 0);
  }
}

// Width 0 is the default map.
void Trace(benchmark::State& state, TraceRouteFn* trace, int width, int height) {
  World world;
  if (width == 0) {
    LoadDefaultMap(world);
  } else {
    MakeArena(world, width, height);
  }
  // Where the bench's tanks stand: each respawns on its spawn cell (0, 0).
  world.TankTable(kTank).X = SpawnPixel(0);
  world.TankTable(kTank).Y = SpawnPixel(0);
  const RouteTarget target = kRouteTarget;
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

// Argument 0 is the default map, otherwise the arena's side.
void Sizes(benchmark::internal::Benchmark* b) {
  for (const int arena : {0, 16, 32, 48, 64, 256, 1024}) b->Arg(arena);
  b->Unit(benchmark::kMicrosecond);
}
// Heights of 7, 15 and 31 rows (columns of 8, 16 and 32 bits, which the
// plain bit wave keeps in lanes) up to the widest small map, and 16 rows;
// then maps at the dispatch's lower limits (narrow corridors, few cells);
// then 7, 15 and 31 rows past the chessboard up to the most cells a wave
// held in registers takes.
constexpr std::pair<int, int> kStrips[] = {{7, 7},   {31, 7},  {63, 7},  {7, 15},  {15, 15}, {31, 15}, {7, 31},
                                           {15, 31}, {15, 16}, {27, 16}, {30, 3},  {4, 20},  {8, 8},   {9, 9},
                                           {32, 15}, {63, 15}, {95, 15}, {31, 31}, {47, 31}, {127, 7}, {191, 7}};
void Strips(benchmark::internal::Benchmark* b) {
  for (const auto& [w, h] : kStrips) b->Args({w, h});
  b->Unit(benchmark::kMicrosecond);
}
// Every tracer on the default map and the arenas (TRACER/side), and on the
// strips (TRACERStrip/width/height); one this CPU cannot run is skipped.
const bool kRegistered = [] {
  for (const TracerEntry& tracer : Tracers()) {
    const auto run = [tracer](benchmark::State& state, int width, int height) {
      if (!tracer.runnable()) {
        state.SkipWithError("this CPU cannot run it");
        return;
      }
      Trace(state, tracer.trace, width, height);
    };
    benchmark::RegisterBenchmark(std::string(tracer.name).c_str(), [run](benchmark::State& state) {
      run(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    })->Apply(Sizes);
    benchmark::RegisterBenchmark((std::string(tracer.name) + "Strip").c_str(), [run](benchmark::State& state) {
      run(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    })->Apply(Strips);
  }
  return true;
}();

}  // namespace
}  // namespace vorlent
