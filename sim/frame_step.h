// The frame step of a test run and the endless loop around it.
#pragma once

#include <cstdint>

#include "world/platform.h"
#include "world/world.h"

namespace vorlent {

// The phases of one frame, in the order FrameStep runs them. They are
// separate so that a caller can time each one.
void PollKeys(World& world, Platform& platform);  // key polling over PlayerTable
void TankUpkeep(World& world);                    // reloads, timers, respawn
// ProcessBullets (sim/bullets.h) is the third phase.
void TraceRoutes(World& world, Platform& platform);  // tanks 3..12 toward (2, 2)

// One frame: PollKeys, TankUpkeep, ProcessBullets, TraceRoutes. Run-time
// errors other than the tracer's are raised to the caller.
void FrameStep(World& world, Platform& platform);

// FrameStep, then frame_count + 1 (32-bit, overflow raises 6), then one
// yield, for ever. It ends only through the platform or a raised error.
[[noreturn]] void GameLoop(World& world, Platform& platform, std::int32_t& frame_count);

}  // namespace vorlent
