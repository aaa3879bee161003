// The view's sandbox on a map: two tanks steered from the keyboard and the
// other ten alive as targets, each tank on a spawn cell of its own.
#pragma once

#include <array>
#include <cstdint>

#include "world/world.h"

namespace vorlent {

// The player slots' keys (virtual-key codes): up, down, left, right, fire.
struct SandboxKeys {
  i16 up, down, left, right, fire;
};
// Slot 1: the arrow keys and Enter. Slot 2: W, S, A, D and Q.
inline constexpr std::array<SandboxKeys, 2> kSandboxKeys{
    {{0x26, 0x28, 0x25, 0x27, 0x0D}, {0x57, 0x53, 0x41, 0x44, 0x51}}};

// Sets up the tanks and slots on the world's map (already loaded): tank i
// in team i, its spawn cell one where a tank centred in it, facing right,
// tests clear, the cells spread over the map. Tanks for which no such cell
// is left stay dead with spawn cell (0, 0). Returns how many are alive.
int SetUpSandbox(World& world);

}  // namespace vorlent
