// The frame step must not allocate: this program counts every allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "sim/bullets.h"
#include "sim/frame_step.h"
#include "tests/sim/ascii_map.h"
#include "tests/support/fake_platform.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
  const long before = g_allocations.load();
  for (int frame = 0; frame < 50; ++frame) FrameStep(world, platform);
  EXPECT_EQ(g_allocations.load() - before, 0);
  EXPECT_NE(world.BulletTable(2).Owner, 0);  // the tanks did fire: a used slot keeps its owner
}

}  // namespace
}  // namespace vorlent
