// The frame step of a test run and the endless loop around it.
#pragma once

#include <cstdint>

#include "sim/bullets.h"
#include "sim/frame_phases.h"
#include "world/geometry.h"
#include "world/int16.h"
#include "world/platform.h"
#include "world/world.h"

namespace vorlent {

// Route tracing serves tanks kFirstTracedTank..12; tanks 1 and 2 get no route.
inline constexpr int kFirstTracedTank = 3;
inline constexpr int kTracedTanks = kTanks - kFirstTracedTank + 1;
// The cell every traced tank's route leads to: column 2, row 2.
inline constexpr RouteTarget kRouteTarget{2, 2};

// A tank spawns at the centre of its spawn cell: on each axis the pixel
// cell * 32 - 16, in 16 bits (a product or difference beyond raises 6).
constexpr i16 SpawnPixel(i16 cell) { return Sub16(Mul16(cell, kTilePixels), kTilePixels / 2); }
// The last spawn cell on either axis whose product fits.
inline constexpr i16 kLastSpawnCell = kInt16Max / kTilePixels;
static_assert(kLastSpawnCell == 1023);

// The phases of one frame, in the order FrameStep runs them.
void PollKeys(World& world, Platform& platform);  // key polling over PlayerTable
void TankUpkeep(World& world);                    // reloads, timers, respawn
// ProcessBullets (sim/bullets.h) is the third phase.
void TraceRoutes(World& world, Platform& platform);  // tanks 3..12 toward (2, 2)

// One frame: PollKeys, TankUpkeep, ProcessBullets, TraceRoutes, telling
// `observer` the end of each. Run-time errors other than the tracer's are
// raised to the caller.
template <class Observer>
void FrameStep(World& world, Platform& platform, Observer& observer) {
  PollKeys(world, platform);
  observer.PhaseDone(FramePhase::kKeys);
  TankUpkeep(world);
  observer.PhaseDone(FramePhase::kUpkeep);
  ProcessBullets(world);
  observer.PhaseDone(FramePhase::kBullets);
  TraceRoutes(world, platform);
  observer.PhaseDone(FramePhase::kRoutes);
}

// FrameStep, then frame_count + 1 (32-bit, overflow raises 6), then one
// yield (the phase kYield), for ever. It ends only through the platform or
// a raised error.
template <class Observer>
[[noreturn]] void GameLoop(World& world, Platform& platform, std::int32_t& frame_count, Observer& observer) {
  for (;;) {
    FrameStep(world, platform, observer);
    frame_count = Increment32(frame_count);
    platform.Yield();
    observer.PhaseDone(FramePhase::kYield);
  }
}

// The plain forms, observed by nobody.
void FrameStep(World& world, Platform& platform);
[[noreturn]] void GameLoop(World& world, Platform& platform, std::int32_t& frame_count);

}  // namespace vorlent
