#include "world/byte_grid.h"

#include <gtest/gtest.h>

#include <utility>

namespace vorlent {
namespace {

// A moved-from grid must not claim cells it no longer has.
TEST(ByteGrid, MoveLeavesTheSourceAbsent) {
  ByteGrid a;
  a.Recreate(3, 2);
  a.Set(3, 2, 7);
  const auto revision = a.revision();
  for (int assign = 0; assign < 2; ++assign) {
    SCOPED_TRACE(assign ? "move assignment" : "move construction");
    ByteGrid source = a;
    ByteGrid target;
    if (assign) {
      target.Recreate(1, 1);
      target = std::move(source);
    } else {
      target = ByteGrid(std::move(source));
    }
    EXPECT_TRUE(target.exists());
    EXPECT_EQ(target.Get(3, 2), 7);
    EXPECT_FALSE(source.exists());  // NOLINT(bugprone-use-after-move): the state after a move is the point
    EXPECT_EQ(source.cell_count(), 0u);
    EXPECT_EQ(source.Find(0, 0), nullptr);
    EXPECT_THROW(source.Get(0, 0), RunError);
    EXPECT_NE(source.revision(), target.revision());
  }
  EXPECT_EQ(a.revision(), revision);
}

// Both forms of re-creation give the same ranges, a new revision and the same
// error for a negative bound; only Recreate promises zeroed cells.
TEST(ByteGrid, RecreateForOverwriteKeepsTheRecreateContract) {
  for (const bool zero_fill : {true, false}) {
    SCOPED_TRACE(zero_fill ? "Recreate" : "RecreateForOverwrite");
    auto recreate = [zero_fill](ByteGrid& g, int cols, int rows) {
      zero_fill ? g.Recreate(cols, rows) : g.RecreateForOverwrite(cols, rows);
    };
    ByteGrid grid;
    grid.Recreate(4, 4);
    grid.Set(4, 4, 9);
    for (const auto& [cols, rows] : {std::pair{2, 3}, std::pair{6, 1}, std::pair{0, 0}}) {
      const auto revision = grid.revision();
      recreate(grid, cols, rows);
      EXPECT_TRUE(grid.exists());
      EXPECT_EQ(grid.max_col(), cols);
      EXPECT_EQ(grid.max_row(), rows);
      EXPECT_EQ(grid.cell_count(), static_cast<std::size_t>((cols + 1) * (rows + 1)));
      EXPECT_NE(grid.revision(), revision);
      EXPECT_THROW(grid.Get(cols + 1, 0), RunError);
      if (zero_fill) {
        EXPECT_EQ(grid.Get(0, 0), 0);
        EXPECT_EQ(grid.Get(cols, rows), 0);
      }
      grid.Set(cols, rows, 5);  // every cell is storage of the grid
    }
    const auto revision = grid.revision();
    try {
      recreate(grid, -1, 2);
      ADD_FAILURE() << "a negative bound must raise";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), 9);
    }
    EXPECT_EQ(grid.revision(), revision);
    EXPECT_EQ(grid.Get(0, 0), 5);
  }
}

}  // namespace
}  // namespace vorlent
