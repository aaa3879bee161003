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

}  // namespace
}  // namespace vorlent
