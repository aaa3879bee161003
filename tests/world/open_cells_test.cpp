#include "world/open_cells.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace vorlent {
namespace {

using Cells = std::vector<std::pair<int, int>>;

Cells OpenCellsOf(const World& world) {
  Cells cells;
  ForEachOpenCell(world, [&cells](std::int32_t col, std::int32_t row) { cells.emplace_back(col, row); });
  return cells;
}

// A 3 x 2 map: the wall tiles 3..7 are left out, every other code is open,
// row 0 and column 0 are never visited, and the order is row by row.
TEST(OpenCells, EveryUnblockedTileInReadingOrder) {
  auto world = std::make_unique<World>();
  world->Map.Recreate(3, 2);
  world->MapWidth = 3;
  world->MapHeight = 2;
  const std::uint8_t tiles[2][3] = {{0, 3, 8}, {7, 2, 255}};
  for (int r = 1; r <= 2; ++r) {
    for (int c = 1; c <= 3; ++c) world->Map.Set(c, r, tiles[r - 1][c - 1]);
  }
  EXPECT_EQ(OpenCellsOf(*world), (Cells{{1, 1}, {3, 1}, {2, 2}, {3, 2}}));
  for (std::uint8_t wall = 3; wall <= 7; ++wall) {
    world->Map.Set(1, 1, wall);
    EXPECT_FALSE(IsOpenCell(world->Map, 1, 1)) << int{wall};
  }
}

// After a failed load the sizes may claim more than the grid holds: cells
// beyond it are not open, and no grid at all has none.
TEST(OpenCells, SizesBeyondTheGridVisitOnlyItsCells) {
  auto world = std::make_unique<World>();
  world->MapWidth = 4;
  world->MapHeight = 4;
  EXPECT_TRUE(OpenCellsOf(*world).empty());
  world->Map.Recreate(1, 2);
  EXPECT_EQ(OpenCellsOf(*world), (Cells{{1, 1}, {1, 2}}));
  EXPECT_FALSE(IsOpenCell(world->Map, 2, 1));
  EXPECT_FALSE(IsOpenCell(world->Map, -1, 1));
}

}  // namespace
}  // namespace vorlent
