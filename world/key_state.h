// The asynchronous key state kept per virtual-key code (0..255) from the key
// presses and releases a window sees: whether the key is down now and whether
// it was pressed since the last query of it.
#pragma once

#include <array>
#include <cstdint>

#include "world/platform.h"

namespace vorlent {

struct KeyStateTable {
  std::array<bool, 256> down{};
  std::array<bool, 256> pressed{};  // since the last query
};

// Records a press of `virtual_key`; codes outside 1..255 are ignored.
void PressKey(KeyStateTable& keys, int virtual_key);

// Records a release of `virtual_key`; codes outside 1..255 are ignored.
void ReleaseKey(KeyStateTable& keys, int virtual_key);

// The state word: kKeyIsDown while down, kKeyWasPressed when pressed since
// the previous query (that bit is then cleared); 0 for codes outside 1..255.
std::uint16_t QueryKey(KeyStateTable& keys, std::int32_t virtual_key);

// Forgets every key, as when the application loses the keyboard.
void ReleaseAllKeys(KeyStateTable& keys);

}  // namespace vorlent
