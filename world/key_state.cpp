/*
 * Keeps two flags per key, one for being held and one for a press not yet reported, and combines
 * them into a state word on each query.
 */
#include "world/key_state.h"

namespace vorlent {

namespace {

bool InRange(std::int32_t virtual_key) { return virtual_key >= 1 && virtual_key <= 255; }

}  // namespace

void PressKey(KeyStateTable& keys, int virtual_key) {
  if (!InRange(virtual_key)) return;
  keys.down[virtual_key] = true;
  keys.pressed[virtual_key] = true;
}

void ReleaseKey(KeyStateTable& keys, int virtual_key) {
  if (!InRange(virtual_key)) return;
  // The pressed flag stays set, so a key tapped and released between two queries is still reported
  // once.
  keys.down[virtual_key] = false;
}

std::uint16_t QueryKey(KeyStateTable& keys, std::int32_t virtual_key) {
  if (!InRange(virtual_key)) return 0;
  std::uint16_t word = 0;
  if (keys.down[virtual_key]) word |= kKeyIsDown;
  if (keys.pressed[virtual_key]) word |= kKeyWasPressed;
  keys.pressed[virtual_key] = false;
  return word;
}

void ReleaseAllKeys(KeyStateTable& keys) {
  keys.down.fill(false);
  keys.pressed.fill(false);
}

}  // namespace vorlent
