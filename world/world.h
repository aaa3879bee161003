// The world tables: tanks, player slots, bullets, route records and the map.
// One World instance is shared by every routine; tables are indexed from 1
// and start zero-filled.
#pragma once

#include <cstdint>

#include "world/byte_grid.h"
#include "world/int16.h"
#include "world/table.h"

namespace vorlent {

struct Tank {
  i16 X = 0;  // centre, pixels
  i16 Y = 0;
  Table<i16, 1, 3> Timers;  // Timers(1) is the spawn protection
  i16 Direction = 0;
  i16 Unused1 = 0;
  i16 Frags = 0;
  i16 Team = 0;
  i16 Unused2 = 0;
  i16 Alive = 0;  // boolean
  i16 Reload1 = 0;
  i16 Reload2 = 0;
  i16 RespawnTimer = 0;
  i16 SpawnX = 0;      // spawn cell column
  i16 SpawnY = 0;      // spawn cell row
  i16 AfterSpawn = 0;  // cleared on respawn, read by nothing
  i16 StepPhase = 0;   // 0..3
};

struct PlayerSlot {
  i16 Active = 0;  // boolean
  i16 KeyUp = 0;   // virtual-key codes
  i16 KeyDown = 0;
  i16 KeyLeft = 0;
  i16 KeyRight = 0;
  i16 HeldKey = 0;  // 0 none, 1 up, 2 down, 3 left, 4 right
  i16 KeyFire = 0;
};

struct Bullet {
  i16 Active = 0;  // boolean
  i16 X = 0;       // pixels
  i16 Y = 0;
  i16 Unused1 = 0;
  i16 Unused2 = 0;
  i16 Direction = 0;
  i16 Owner = 0;   // tank index 1..12
  i16 Weapon = 0;  // 1 or 2
};

struct RouteRecord {
  std::int32_t Unused = 0;
  ByteGrid Grid;  // wave grid of the last trace, ranges as Map
  i16 CellX = 0;
  i16 CellY = 0;
};

// The route target: column, then row.
struct RouteTarget {
  i16 Col = 0;
  i16 Row = 0;
};

inline constexpr int kTanks = 12;
inline constexpr int kBullets = 100;

struct World {
  Table<Tank, 1, kTanks> TankTable;
  Table<PlayerSlot, 1, kTanks> PlayerTable;
  Table<Bullet, 1, kBullets> BulletTable;
  Table<RouteRecord, 1, kTanks> RouteTable;
  // MapWidth and MapHeight are what the last load read; after a failed load
  // they may disagree with Map's own index ranges.
  ByteGrid Map;
  i16 MapWidth = 0;
  i16 MapHeight = 0;
  i16 OwnerImmune = 0;  // boolean
};

}  // namespace vorlent
