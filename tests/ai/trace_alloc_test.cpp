// The fast tracers allocate nothing once the grid and their buffers have
// their sizes. A program of its own, since it replaces operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ai/route_trace.h"
#include "tests/ai/ascii_grid.h"
#include "tests/support/allocation_counter.h"

namespace vorlent {
namespace {

class TraceAllocations : public ::testing::TestWithParam<TraceRouteFn*> {};

TEST_P(TraceAllocations, SteadyStateTracesAllocateNothing) {
  World world;
  // A 40 x 40 open arena in a ring: the wave reaches every cell.
  std::vector<std::string> rows(40, "#" + std::string(38, '.') + "#");
  rows.front() = rows.back() = std::string(40, '#');
  testing::SetMapRows(world, rows);
  for (int tank = 3; tank <= kTanks; ++tank) {
    world.TankTable(tank).X = static_cast<i16>(-16 + 64 * tank);
    world.TankTable(tank).Y = -16;
  }
  const RouteTarget target{2, 2};
  auto frame = [&] {
    for (int tank = 3; tank <= kTanks; ++tank) GetParam()(world, static_cast<i16>(tank), target);
  };
  frame();  // every grid and buffer takes its size
  const std::uint8_t* grid = world.RouteTable(3).Grid.data();
  const std::size_t before = testing::AllocationCount();
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(testing::AllocationCount() - before, 0u);
  EXPECT_EQ(world.RouteTable(3).Grid.data(), grid);  // the grid's calloc is not repeated either
  // A changed tile rebuilds the marked copy in place.
  world.Map.Set(20, 20, 3);
  frame();
  EXPECT_EQ(testing::AllocationCount() - before, 0u);
}

std::string TracerName(const ::testing::TestParamInfo<TraceRouteFn*>& info) {
  static constexpr const char* kNames[] = {"Frontier",           "BitWavePortable", "BitWaveWide",
                                           "ColumnWavePortable", "ColumnWaveWide",  "BitWaveDispatched"};
  return kNames[info.index];
}

// A 40 x 40 map takes the bit wave's word-range path, not its small one,
// and the column wave in the game's dispatch.
INSTANTIATE_TEST_SUITE_P(Tracers, TraceAllocations,
                         ::testing::Values(&TraceRouteFast, &TraceRouteBitWavePortable, &TraceRouteBitWaveWide,
                                           &TraceRouteColumnWavePortable, &TraceRouteColumnWaveWide,
                                           &TraceRouteBitWave),
                         TracerName);

}  // namespace
}  // namespace vorlent
