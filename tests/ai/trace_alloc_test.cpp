// The tracers allocate nothing once the grid and their buffers have their
// sizes. A program of its own, since it replaces operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ai/tracers.h"
#include "tests/ai/ascii_grid.h"
#include "tests/ai/tracer_params.h"
#include "tests/support/allocation_counter.h"

namespace vorlent {
namespace {

class TraceAllocations : public ::testing::TestWithParam<TracerEntry> {};

// Open arenas in a ring, the wave reaching every cell: 40 x 40 (a word per
// column with AVX2) and the default map's 20 x 15 (the chessboard, the plain
// lanes).
void SteadyStateTracesAllocateNothing(TraceRouteFn* trace, int width, int height) {
  World world;
  std::vector<std::string> rows(height, "#" + std::string(width - 2, '.') + "#");
  rows.front() = rows.back() = std::string(width, '#');
  testing::SetMapRows(world, rows);
  for (int tank = 3; tank <= kTanks; ++tank) {
    world.TankTable(tank).X = static_cast<i16>(-16 + 64 * tank);
    world.TankTable(tank).Y = -16;
  }
  const RouteTarget target{2, 2};
  auto frame = [&] {
    for (int tank = 3; tank <= kTanks; ++tank) trace(world, static_cast<i16>(tank), target);
  };
  frame();  // every grid and buffer takes its size
  const std::uint8_t* grid = world.RouteTable(3).Grid.data();
  const std::size_t before = testing::AllocationCount();
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(testing::AllocationCount() - before, 0u);
  EXPECT_EQ(world.RouteTable(3).Grid.data(), grid);  // the grid's calloc is not repeated either
  // A changed tile rebuilds the marked copy in place.
  world.Map.Set(width / 2, height / 2, 3);
  frame();
  EXPECT_EQ(testing::AllocationCount() - before, 0u);
}

TEST_P(TraceAllocations, SteadyStateTracesAllocateNothing) {
  for (const auto& [width, height] : {std::pair{40, 40}, std::pair{20, 15}}) {
    SCOPED_TRACE(::testing::Message() << width << " x " << height);
    SteadyStateTracesAllocateNothing(GetParam().trace, width, height);
  }
}

INSTANTIATE_TEST_SUITE_P(Tracers, TraceAllocations, testing::EveryTracer(), testing::TracerTestName);

}  // namespace
}  // namespace vorlent
