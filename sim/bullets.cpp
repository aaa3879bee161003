#include "sim/bullets.h"

#include <cstdint>

#include "world/geometry.h"

namespace vorlent {

namespace {

constexpr i16 kReload1 = 30;
constexpr i16 kReload2 = 60;
constexpr std::int32_t kMuzzle = 15;       // a new bullet starts this far ahead of the tank's centre
constexpr std::int32_t kBulletSpeed = 12;  // pixels per frame
constexpr std::int32_t kHitHalf = 15;      // hit zone half-width around a tank's centre
constexpr std::int32_t kBulletHalf = 3;    // bullet half-width when two bullets meet
constexpr i16 kDeadTime = 60;              // RespawnTimer of a destroyed tank

// Step 3 for one tank: the sums are formed for every tank, dead ones too.
bool InHitZone(const Tank& tank, const Bullet& b) {
  const i16 left = Sub16(tank.X, kHitHalf), right = Add16(tank.X, kHitHalf);
  const i16 top = Sub16(tank.Y, kHitHalf), bottom = Add16(tank.Y, kHitHalf);
  return left < b.X && b.X < right && top < b.Y && b.Y < bottom;
}

// Scores a destroyed tank for the bullet's owner: a team-mate (or the owner
// itself) costs one frag down to 0, anyone else gains one.
void ScoreHit(World& world, const Tank& victim, i16 owner) {
  Tank& shooter = world.TankTable(owner);
  if (victim.Team == shooter.Team) {
    if (shooter.Frags > 0) shooter.Frags = Sub16(shooter.Frags, 1);
  } else {
    shooter.Frags = Add16(shooter.Frags, 1);
  }
}

void ResolveTanks(World& world, Bullet& b) {
  // The loop runs to its end and does not look at b.Active again: one
  // bullet may destroy every tank whose zone it lies in.
  for (int t = world.TankTable.kLower; t <= world.TankTable.kUpper; ++t) {
    Tank& tank = world.TankTable.at_unchecked(t);
    const bool in_zone = InHitZone(tank, b);
    if (!in_zone || tank.Alive == 0 || (world.OwnerImmune != 0 && t == b.Owner)) continue;
    b.Active = kFalse;
    if (tank.Timers.at_unchecked(1) != 0) continue;  // spawn protection absorbs the bullet
    ScoreHit(world, tank, b.Owner);
    tank.Alive = kFalse;
    tank.RespawnTimer = kDeadTime;
  }
}

// Step 4: b's Active is read afresh for every k, so b removes at most one
// other bullet; the sums are formed for every slot, free ones included.
void ResolveBullets(World& world, Bullet& b, int i) {
  for (int k = world.BulletTable.kLower; k <= world.BulletTable.kUpper; ++k) {
    Bullet& c = world.BulletTable.at_unchecked(k);
    const i16 b_left = Sub16(b.X, kBulletHalf), b_right = Add16(b.X, kBulletHalf);
    const i16 b_top = Sub16(b.Y, kBulletHalf), b_bottom = Add16(b.Y, kBulletHalf);
    const i16 c_left = Sub16(c.X, kBulletHalf), c_right = Add16(c.X, kBulletHalf);
    const i16 c_top = Sub16(c.Y, kBulletHalf), c_bottom = Add16(c.Y, kBulletHalf);
    const bool meet = b_left < c_right && b_right > c_left && b_top < c_bottom && b_bottom > c_top;
    if (b.Active != 0 && c.Active != 0 && k != i && meet) {
      b.Active = kFalse;
      c.Active = kFalse;
    }
  }
}

// Step 4 when no sum of the pass can leave 16 bits (see PassCannotOverflow):
// only bullets in use can meet, and once b is removed nothing more can.
void ResolveBulletsSafe(World& world, Bullet& b, int i) {
  for (int k = world.BulletTable.kLower; k <= world.BulletTable.kUpper && b.Active != 0; ++k) {
    Bullet& c = world.BulletTable.at_unchecked(k);
    if (c.Active == 0 || k == i) continue;
    const int dx = b.X - c.X, dy = b.Y - c.Y;
    if (dx < 2 * kBulletHalf && dx > -2 * kBulletHalf && dy < 2 * kBulletHalf && dy > -2 * kBulletHalf) {
      b.Active = kFalse;
      c.Active = kFalse;
    }
  }
}

// True when every slot lies far enough inside 16 bits that neither its own
// move nor any meeting sum of this pass can overflow (each slot moves at
// most once per pass).
bool PassCannotOverflow(const World& world) {
  constexpr std::int32_t lo = kInt16Min + kBulletSpeed + kBulletHalf;
  constexpr std::int32_t hi = kInt16Max - kBulletSpeed - kBulletHalf;
  for (const Bullet& b : world.BulletTable.items) {
    if (b.X < lo || b.X > hi || b.Y < lo || b.Y > hi) return false;
  }
  return true;
}

// Step 5, whether or not b is still active. A cell beyond the grid's index
// ranges removes the bullet: it has left the map and no tile changes.
void ResolveTile(World& world, Bullet& b) {
  const std::int32_t col = TruncCell(b.X);
  const std::int32_t row = TruncCell(b.Y);
  if (world.Map.exists() && !world.Map.InRange(col, row)) {
    b.Active = kFalse;
    return;
  }
  const std::uint8_t tile = world.Map.Get(col, row);  // no grid raises 9
  if (!StopsBullets(tile)) return;
  b.Active = kFalse;
  if (IsBreakableTile(tile)) world.Map.Set(col, row, ShotTile(tile));
}

void MoveBullet(Bullet& b) {
  switch (b.Direction) {
    case kRight: b.X = Add16(b.X, kBulletSpeed); break;
    case kDown: b.Y = Add16(b.Y, kBulletSpeed); break;
    case kUp: b.Y = Sub16(b.Y, kBulletSpeed); break;
    case kLeft: b.X = Sub16(b.X, kBulletSpeed); break;
    default: break;
  }
}

}  // namespace

void Fire(World& world, i16 Tnk, i16 Weapon) {
  if (Weapon == 1) {
    Tank& tank = world.TankTable(Tnk);
    if (tank.Reload1 != 0) return;
    tank.Reload1 = kReload1;
  } else if (Weapon == 2) {
    Tank& tank = world.TankTable(Tnk);
    if (tank.Reload2 != 0) return;
    tank.Reload2 = kReload2;
  } else {
    return;
  }
  // The reload stands even when no slot is free and the shot is lost.
  const i16 slot = SearchForFreeBullet(world);
  if (slot == 0) return;
  const Tank& tank = world.TankTable.at_unchecked(Tnk);
  Bullet& b = world.BulletTable.at_unchecked(slot);
  b.Active = kTrue;
  b.Direction = tank.Direction;
  b.Weapon = Weapon;
  b.Owner = Tnk;
  switch (tank.Direction) {
    case kRight: b.X = Add16(tank.X, kMuzzle), b.Y = tank.Y; break;
    case kDown: b.X = tank.X, b.Y = Add16(tank.Y, kMuzzle); break;
    case kUp: b.X = tank.X, b.Y = Sub16(tank.Y, kMuzzle); break;
    case kLeft: b.X = Sub16(tank.X, kMuzzle), b.Y = tank.Y; break;
    default: break;  // a facing outside 0..3 leaves the slot's old position
  }
}

i16 SearchForFreeBullet(const World& world) {
  for (int s = world.BulletTable.kLower; s <= world.BulletTable.kUpper; ++s) {
    if (world.BulletTable.at_unchecked(s).Active == 0) return static_cast<i16>(s);
  }
  return 0;
}

void ProcessBullets(World& world) {
  // Far from the 16-bit limits the meeting test needs no sums checked; near
  // them every sum is formed and checked, free slots included. Tested at the
  // first bullet that moves: the slots before it are as the pass found them,
  // and a pass with no bullet in flight (every frame of the bench) skips the
  // test of all 100 slots.
  int safe = -1;  // not yet tested
  const int last = world.BulletTable.kUpper;
  for (int i = world.BulletTable.kLower; i <= last; ++i) {
    // Four free slots at a time are passed over with one test: a slot's
    // Active is read when the pass reaches it, as one at a time would.
    while (i + 3 <= last &&
           (world.BulletTable.at_unchecked(i).Active | world.BulletTable.at_unchecked(i + 1).Active |
            world.BulletTable.at_unchecked(i + 2).Active | world.BulletTable.at_unchecked(i + 3).Active) == 0) {
      i += 4;
    }
    if (i > last) break;
    Bullet& b = world.BulletTable.at_unchecked(i);
    // Weapon-2 bullets never move; they leave only by meeting another bullet.
    if (b.Active == 0 || b.Weapon != 1) continue;
    if (safe < 0) safe = PassCannotOverflow(world) ? 1 : 0;
    MoveBullet(b);
    ResolveTanks(world, b);
    if (safe != 0) {
      ResolveBulletsSafe(world, b, i);
    } else {
      ResolveBullets(world, b, i);
    }
    ResolveTile(world, b);
  }
}

}  // namespace vorlent
