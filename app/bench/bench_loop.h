// The frame loop of `ai_test bench --phases`: GameLoop's frames, with a
// steady-clock reading between phases. Plain GameLoop pays none of this.
#pragma once

#include <cstdint>

#include "app/bench/bench_report.h"
#include "world/platform.h"
#include "world/world.h"

namespace vorlent {

// The phases, frame_count + 1 (overflow raises 6) and the yield, for ever,
// adding each phase's time to `costs`; one frame in `costs.frames` per
// completed frame. Ends like GameLoop: through the platform or a raised error.
[[noreturn]] void TimedGameLoop(World& world, Platform& platform, std::int32_t& frame_count, PhaseCosts& costs);

}  // namespace vorlent
