#include "app/bench/bench_loop.h"

#include <chrono>

#include "sim/bullets.h"
#include "sim/frame_step.h"

namespace vorlent {

namespace {

using Clock = std::chrono::steady_clock;

// Adds the time since `mark` to the phase and moves `mark` on, so that the
// phases share the frame's time between them without a gap.
void Charge(PhaseCosts& costs, Phase phase, Clock::time_point& mark) {
  const Clock::time_point now = Clock::now();
  costs.ns[static_cast<int>(phase)] += std::chrono::duration_cast<std::chrono::nanoseconds>(now - mark).count();
  mark = now;
}

}  // namespace

void TimedGameLoop(World& world, Platform& platform, std::int32_t& frame_count, PhaseCosts& costs) {
  Clock::time_point mark = Clock::now();
  for (;;) {
    PollKeys(world, platform);
    Charge(costs, Phase::kKeys, mark);
    TankUpkeep(world);
    Charge(costs, Phase::kUpkeep, mark);
    ProcessBullets(world);
    Charge(costs, Phase::kBullets, mark);
    TraceRoutes(world, platform);
    Charge(costs, Phase::kRoutes, mark);
    frame_count = Increment32(frame_count);
    ++costs.frames;
    platform.Yield();
    Charge(costs, Phase::kYield, mark);
  }
}

}  // namespace vorlent
