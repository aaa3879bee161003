#include "sim/phase_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>

#include "sim/frame_step.h"
#include "tests/sim/ascii_map.h"
#include "tests/support/fake_platform.h"

namespace vorlent {
namespace {

using testing::FakePlatform;
using testing::OpenMap;

std::int64_t TotalNs(const PhaseCosts& costs) {
  return std::accumulate(costs.ns.begin(), costs.ns.end(), std::int64_t{0});
}

// Each frame is counted once its routes are traced, the phases share the
// time between the start and the last reading, and the frame step alone
// (no loop) charges nothing to the yield. Seen as its own type and through
// the frame observer, the clock counts alike.
TEST(PhaseClock, ChargesEachPhaseAndCountsWholeFrames) {
  for (const bool virtual_call : {false, true}) {
    SCOPED_TRACE(virtual_call ? "through FrameObserver" : "as PhaseClock");
    World world;
    OpenMap(world, 8, 8);
    FakePlatform platform;
    PhaseCosts costs;
    PhaseClock clock(costs);
    const auto before = std::chrono::steady_clock::now();
    clock.Start();
    for (int frame = 0; frame < 3; ++frame) {
      if (virtual_call) {
        FrameObserver& observer = clock;
        FrameStep(world, platform, observer);
      } else {
        FrameStep(world, platform, clock);
      }
    }
    const auto elapsed = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(costs.frames, 3);
    EXPECT_EQ(costs.ns[static_cast<std::size_t>(FramePhase::kYield)], 0);
    for (const std::int64_t ns : costs.ns) EXPECT_GE(ns, 0);
    EXPECT_GT(costs.ns[static_cast<std::size_t>(FramePhase::kRoutes)], 0);  // ten traces take some time
    EXPECT_LE(TotalNs(costs), std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
  }
}

// A frame that raises in its upkeep (a respawn beyond 16 bits) charges the
// key polling only and is not counted.
TEST(PhaseClock, AFrameThatRaisesIsNotCounted) {
  World world;
  OpenMap(world, 8, 8);
  FakePlatform platform;
  PhaseCosts costs;
  PhaseClock clock(costs);
  clock.Start();
  FrameStep(world, platform, clock);
  const PhaseCosts after_one = costs;
  Tank& t = world.TankTable(1);
  t.Alive = kFalse;
  t.RespawnTimer = 1;
  t.SpawnX = 1024;
  EXPECT_THROW(FrameStep(world, platform, clock), RunError);
  EXPECT_EQ(costs.frames, 1);
  for (const FramePhase later : {FramePhase::kUpkeep, FramePhase::kBullets, FramePhase::kRoutes})
    EXPECT_EQ(costs.ns[static_cast<std::size_t>(later)], after_one.ns[static_cast<std::size_t>(later)]);
  EXPECT_GE(costs.ns[static_cast<std::size_t>(FramePhase::kKeys)],
            after_one.ns[static_cast<std::size_t>(FramePhase::kKeys)]);
}

}  // namespace
}  // namespace vorlent
