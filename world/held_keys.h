// A set of held-down virtual-key codes over the signed 16-bit range a player
// slot can hold; every other code is never held. A lookup is one bit test,
// so platforms can answer the frame's key queries from it at no cost.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace vorlent {

class HeldKeys {
 public:
  HeldKeys() = default;
  HeldKeys(std::initializer_list<std::int32_t> codes) {
    for (const std::int32_t code : codes) Hold(code);
  }

  void Hold(std::int32_t code) {
    if (InRange(code)) bits_.set(Bit(code));
  }
  void Release(std::int32_t code) {
    if (InRange(code)) bits_.reset(Bit(code));
  }
  void ReleaseAll() { bits_.reset(); }
  bool Contains(std::int32_t code) const { return InRange(code) && bits_.test(Bit(code)); }

 private:
  static constexpr std::int32_t kLowest = -32768;
  static constexpr std::int32_t kHighest = 32767;
  static bool InRange(std::int32_t code) { return code >= kLowest && code <= kHighest; }
  static std::size_t Bit(std::int32_t code) { return static_cast<std::size_t>(code - kLowest); }

  std::bitset<kHighest - kLowest + 1> bits_;
};

}  // namespace vorlent
