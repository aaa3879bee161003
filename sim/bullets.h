// Firing and bullets.
#pragma once

#include "world/world.h"

namespace vorlent {

// Tank Tnk fires weapon Weapon (1 or 2) when that weapon's reload is 0.
// Raises 9 for a bad Tnk (weapons 1 and 2 only), 6 when the new bullet's
// position leaves 16 bits.
void Fire(World& world, i16 Tnk, i16 Weapon);

// The lowest free bullet slot, 1..100, or 0 when all are in use.
i16 SearchForFreeBullet(const World& world);

// One pass over the bullet table: moves every weapon-1 bullet and resolves
// tanks, other bullets and tiles. Raises 6 on 16-bit overflow and 9 when no
// map is loaded.
void ProcessBullets(World& world);

}  // namespace vorlent
