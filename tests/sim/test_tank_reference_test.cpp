// TestTank against its first version on random worlds: the faster one runs
// its phases in another order and must still give the same answer for
// every tank, facing and place, including boxes at the 16-bit limits, cells
// beyond the grid and a missing map.
#include "tests/support/test_tank_reference.h"

#include <gtest/gtest.h>

#include <random>

#include "sim/tank_motion.h"

namespace vorlent {
namespace {

class WorldMaker {
 public:
  explicit WorldMaker(std::uint32_t seed) : rng_(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  void RandomWorld(World& world) {
    world = World{};
    if (Uniform(0, 9) != 0) {  // sometimes no map at all
      const int w = Uniform(0, 8), h = Uniform(0, 8);
      world.Map.Recreate(w, h);
      for (int c = 0; c <= w; ++c) {
        for (int r = 0; r <= h; ++r)
          world.Map.Set(c, r, static_cast<std::uint8_t>(Uniform(0, 2) == 0 ? Uniform(3, 9) : 0));
      }
      world.MapWidth = static_cast<i16>(w);
      world.MapHeight = static_cast<i16>(h);
    }
    // Crowded tanks so that boxes overlap; in some worlds tanks at the
    // 16-bit limits.
    const int spread = Uniform(0, 2) == 0 ? 40 : 300;
    limits_ = Uniform(0, 3) == 0;
    for (int i = 1; i <= 12; ++i) {
      Tank& tank = world.TankTable(static_cast<i16>(i));
      tank.X = Coordinate(spread);
      tank.Y = Coordinate(spread);
      tank.Alive = static_cast<i16>(Uniform(0, 3) == 0 ? 0 : Uniform(-1, 1));
      tank.Direction = static_cast<i16>(Uniform(-1, 4));
    }
  }

 private:
  i16 Coordinate(int spread) {
    switch (limits_ ? Uniform(0, 9) : Uniform(2, 9)) {
      // Both sides of where the box sums and the cell lines leave 16 bits.
      case 0: return static_cast<i16>(Uniform(kInt16Min, kInt16Min + 70));
      case 1: return static_cast<i16>(Uniform(kInt16Max - 70, kInt16Max));
      case 2: return static_cast<i16>(32 * Uniform(-2, 10) + Uniform(-15, 15));  // near cell lines
      default: return static_cast<i16>(Uniform(-spread / 4, spread));
    }
  }

  std::mt19937 rng_;
  bool limits_ = false;
};

TEST(TestTankReference, SameAnswerOnRandomWorlds) {
  WorldMaker maker(20261223);
  World world;
  int hits = 0, clear = 0;
  for (int n = 0; n < 20000; ++n) {
    maker.RandomWorld(world);
    for (int i = 0; i <= 13; ++i) {  // 0 and 13 are out of range
      const bool expected = testing::TestTankReference(world, static_cast<i16>(i));
      ASSERT_EQ(TestTank(world, static_cast<i16>(i)), expected) << "world " << n << ", tank " << i;
      (expected ? hits : clear) += 1;
    }
  }
  // Both answers must be common, or the worlds test little.
  EXPECT_GT(hits, 28000);
  EXPECT_GT(clear, 28000);
}

// Near the top of the 16-bit range the cells ahead of a box can still lie
// on the grid when the map is wide or tall enough, and a cell line's sum
// (1024 * 32) leaves 16 bits: the test must still see the fault there, not
// only the grid's edge.
TEST(TestTankReference, SameAnswerWhereCellLinesLeaveSixteenBits) {
  constexpr int kCells = 1030;  // past column and row 1025, the last a 16-bit centre reaches
  World world;
  world.Map.Recreate(kCells, kCells);
  std::mt19937 rng(20270104);
  for (int c = 1000; c <= kCells; ++c) {
    for (int r = 1000; r <= kCells; ++r) world.Map.Set(c, r, static_cast<std::uint8_t>(rng() % 3 == 0 ? 5 : 0));
  }
  world.MapWidth = kCells;
  world.MapHeight = kCells;
  Tank& tank = world.TankTable(1);
  int hits = 0, clear = 0;
  for (int x = kInt16Max - 80; x <= kInt16Max; ++x) {
    for (const int y : {32000, 32700, 32735, 32736, 32750, kInt16Max}) {
      for (int direction = kRight; direction <= kLeft; ++direction) {
        for (const bool swap : {false, true}) {
          tank.X = static_cast<i16>(swap ? y : x);
          tank.Y = static_cast<i16>(swap ? x : y);
          tank.Direction = static_cast<i16>(direction);
          const bool expected = testing::TestTankReference(world, 1);
          ASSERT_EQ(TestTank(world, 1), expected) << tank.X << "," << tank.Y << " facing " << direction;
          (expected ? hits : clear) += 1;
        }
      }
    }
  }
  EXPECT_GT(hits, 0);
  EXPECT_GT(clear, 0);
}

}  // namespace
}  // namespace vorlent
