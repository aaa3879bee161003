// The frame step must not allocate: this program counts every allocation.
#include <gtest/gtest.h>

#include "sim/bullets.h"
#include "sim/frame_step.h"
#include "tests/sim/ascii_map.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/fake_platform.h"

namespace vorlent {
namespace {

TEST(FrameStep, AllocatesNothingOnceWarm) {
  World world;
  testing::OpenMap(world, 20, 20);
  testing::FakePlatform platform;
  platform.key_queries.reserve(1 << 16);
  platform.held_keys = {1, 5};
  for (int i = 1; i <= kTanks; ++i) {
    testing::PlaceTank(world, i, 48 + 48 * ((i - 1) % 6), 80 + 160 * ((i - 1) / 6), i % 4);
    world.PlayerTable(i) = PlayerSlot{kTrue, 1, 2, 3, 4, 0, 5};
  }
  FrameStep(world, platform);  // the first traces create the route grids
  const long before = testing::AllocationCount();
  for (int frame = 0; frame < 50; ++frame) FrameStep(world, platform);
  EXPECT_EQ(testing::AllocationCount() - before, 0);
  EXPECT_NE(world.BulletTable(2).Owner, 0);  // the tanks did fire: a used slot keeps its owner
}

}  // namespace
}  // namespace vorlent
