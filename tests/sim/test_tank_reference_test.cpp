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
      case 0: return static_cast<i16>(Uniform(kInt16Min, kInt16Min + 30));
      case 1: return static_cast<i16>(Uniform(kInt16Max - 30, kInt16Max));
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

}  // namespace
}  // namespace vorlent
