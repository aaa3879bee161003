#include "sim/frame_step.h"

#include "ai/route_trace.h"
#include "sim/bullets.h"
#include "sim/tank_motion.h"
#include "world/geometry.h"

namespace vorlent {

namespace {

constexpr i16 kProtection = 60;  // Timers(1) while a dead tank's place tests clear
constexpr i16 kRetryDelay = 10;  // RespawnTimer after a blocked test

// A key counts as pressed when any bit of its state word is set.
bool KeyDown(Platform& platform, i16 code) { return platform.GetAsyncKeyState(code) != 0; }

// Three separate one-pixel steps, each tested and undone on its own.
void StepThrice(World& world, i16 tnk, i16 vx, i16 vy) {
  for (int n = 0; n < 3; ++n) MoveTank(world, tnk, vx, vy);
}

void PollSlot(World& world, Platform& platform, i16 i) {
  PlayerSlot& slot = world.PlayerTable.at_unchecked(i);
  // A later direction key is queried only when every earlier one failed to
  // count: each query clears the key's "pressed since" bit.
  if (KeyDown(platform, slot.KeyUp) && (slot.HeldKey == 0 || slot.HeldKey == 1)) {
    slot.HeldKey = 1;
    StepThrice(world, i, 0, -1);
  } else if (KeyDown(platform, slot.KeyDown) && (slot.HeldKey == 0 || slot.HeldKey == 2)) {
    slot.HeldKey = 2;
    StepThrice(world, i, 0, 1);
  } else if (KeyDown(platform, slot.KeyLeft) && (slot.HeldKey == 0 || slot.HeldKey == 3)) {
    slot.HeldKey = 3;
    StepThrice(world, i, -1, 0);
  } else if (KeyDown(platform, slot.KeyRight) && (slot.HeldKey == 0 || slot.HeldKey == 4)) {
    slot.HeldKey = 4;
    StepThrice(world, i, 1, 0);
  } else {
    slot.HeldKey = 0;
  }
  if (KeyDown(platform, slot.KeyFire) && world.TankTable.at_unchecked(i).Timers.at_unchecked(1) == 0) {
    Fire(world, i, 1);
  }
}

void CountDown(i16& counter) {
  if (counter != 0) counter = Sub16(counter, 1);
}

void UpkeepTank(World& world, i16 i) {
  Tank& tank = world.TankTable.at_unchecked(i);
  if (tank.Alive != 0) {
    CountDown(tank.Reload1);
    CountDown(tank.Reload2);
    for (int k = 1; k <= 3; ++k) CountDown(tank.Timers.at_unchecked(k));
    return;
  }
  tank.RespawnTimer = Sub16(tank.RespawnTimer, 1);
  if (tank.RespawnTimer < 1) {
    tank.Alive = kTrue;
    tank.X = SpawnPixel(tank.SpawnX);
    tank.Y = SpawnPixel(tank.SpawnY);
    tank.Direction = kRight;
    tank.AfterSpawn = 0;
  }
  // Every dead tank is tested where it stands, respawned or not.
  if (TestTank(world, i)) {
    tank.RespawnTimer = kRetryDelay;
    tank.Alive = kFalse;
  } else {
    tank.Timers.at_unchecked(1) = kProtection;
  }
}

}  // namespace

void PollKeys(World& world, Platform& platform) {
  for (int i = world.PlayerTable.kLower; i <= world.PlayerTable.kUpper; ++i) {
    if (world.PlayerTable.at_unchecked(i).Active == 0 || world.TankTable.at_unchecked(i).Alive == 0) continue;
    PollSlot(world, platform, static_cast<i16>(i));
  }
}

void TankUpkeep(World& world) {
  for (int i = world.TankTable.kLower; i <= world.TankTable.kUpper; ++i) UpkeepTank(world, static_cast<i16>(i));
}

void TraceRoutes(World& world, Platform& platform) {
  const RouteTarget target = kRouteTarget;
  AI_Trace_Routes(world, platform, static_cast<i16>(kFirstTracedTank), static_cast<i16>(world.TankTable.kUpper),
                  target);
}

void FrameStep(World& world, Platform& platform) {
  NoFrameObserver none;
  FrameStep(world, platform, none);
}

void GameLoop(World& world, Platform& platform, std::int32_t& frame_count) {
  NoFrameObserver none;
  GameLoop(world, platform, frame_count, none);
}

}  // namespace vorlent
