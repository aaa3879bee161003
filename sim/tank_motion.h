// Tank movement and collision.
#pragma once

#include "world/world.h"

namespace vorlent {

// One step of tank Tnk (1..12) by (VX, VY) pixels: moves, turns toward the
// step (VX decides when both are non-zero), undoes the move when the new
// place collides, and always advances StepPhase. Raises index out of range
// (9) for a bad Tnk before any change, overflow (6) when X, Y or StepPhase
// would leave 16 bits.
void MoveTank(World& world, i16 Tnk, i16 VX, i16 VY);

// True when tank Tnk collides at its present place and facing: with another
// live tank's box, with a blocking tile ahead, or with the grid's edge. Any
// fault inside a test counts as a collision; never raises.
bool TestTank(const World& world, i16 Tnk);

}  // namespace vorlent
