// The 16-bit fields of the tank, player and bullet records under the names
// a scenario and the printed state give them. The reader and the printer
// both go through these lists, so a field is named in one place only.
#pragma once

#include "world/world.h"

namespace vorlent {

// One field; a boolean field is true/false in JSON and 0/-1 in the record.
template <class T>
struct RecordField {
  const char* name;
  i16 T::*field;
  bool boolean;
};

// Every record also has its table index under this name.
inline constexpr const char* kIndexMember = "index";
// A tank's three timers, as an array of three numbers.
inline constexpr const char* kTimersMember = "timers";

inline constexpr RecordField<Tank> kTankFields[] = {
    {"x", &Tank::X, false},
    {"y", &Tank::Y, false},
    {"direction", &Tank::Direction, false},
    {"frags", &Tank::Frags, false},
    {"team", &Tank::Team, false},
    {"alive", &Tank::Alive, true},
    {"reload1", &Tank::Reload1, false},
    {"reload2", &Tank::Reload2, false},
    {"respawnTimer", &Tank::RespawnTimer, false},
    {"spawnX", &Tank::SpawnX, false},
    {"spawnY", &Tank::SpawnY, false},
    {"stepPhase", &Tank::StepPhase, false},
};
inline constexpr RecordField<PlayerSlot> kPlayerFields[] = {
    {"active", &PlayerSlot::Active, true},      {"keyUp", &PlayerSlot::KeyUp, false},
    {"keyDown", &PlayerSlot::KeyDown, false},   {"keyLeft", &PlayerSlot::KeyLeft, false},
    {"keyRight", &PlayerSlot::KeyRight, false}, {"heldKey", &PlayerSlot::HeldKey, false},
    {"keyFire", &PlayerSlot::KeyFire, false},
};
inline constexpr RecordField<Bullet> kBulletFields[] = {
    {"active", &Bullet::Active, true},        {"x", &Bullet::X, false},         {"y", &Bullet::Y, false},
    {"direction", &Bullet::Direction, false}, {"owner", &Bullet::Owner, false}, {"weapon", &Bullet::Weapon, false},
};

// The members of a map given as tiles: {"width", "height", "tiles"}.
inline constexpr const char* kMapWidth = "width";
inline constexpr const char* kMapHeight = "height";
inline constexpr const char* kMapTiles = "tiles";

}  // namespace vorlent
