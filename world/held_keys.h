// A set of held-down virtual-key codes over the signed 16-bit range a player
// slot can hold; every other code is never held. A lookup is one bit test,
// so platforms can answer the frame's key queries from it at no cost.
#pragma once

#include <algorithm>
#include <array>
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
    if (!InRange(code)) return;
    const std::size_t word = Bit(code) / 64;
    words_[word] |= Mask(code);
    touched_lo_ = std::min(touched_lo_, word);
    touched_hi_ = std::max(touched_hi_, word + 1);
  }
  void Release(std::int32_t code) {
    if (InRange(code)) words_[Bit(code) / 64] &= ~Mask(code);
  }
  // Clears only the words a key was held in since the last call: the scenario
  // runner releases every key each frame, and the whole set is 8 KB.
  void ReleaseAll() {
    for (std::size_t w = touched_lo_; w < touched_hi_; ++w) words_[w] = 0;
    touched_lo_ = kWords;
    touched_hi_ = 0;
  }
  bool Contains(std::int32_t code) const { return InRange(code) && (words_[Bit(code) / 64] & Mask(code)) != 0; }

 private:
  static constexpr std::int32_t kLowest = -32768;
  static constexpr std::int32_t kHighest = 32767;
  static constexpr std::size_t kWords = (kHighest - kLowest + 1) / 64;
  static bool InRange(std::int32_t code) { return code >= kLowest && code <= kHighest; }
  static std::size_t Bit(std::int32_t code) { return static_cast<std::size_t>(code - kLowest); }
  static std::uint64_t Mask(std::int32_t code) { return std::uint64_t{1} << (Bit(code) % 64); }

  std::array<std::uint64_t, kWords> words_{};
  std::size_t touched_lo_ = kWords;  // words [touched_lo_, touched_hi_) may hold a key
  std::size_t touched_hi_ = 0;
};

}  // namespace vorlent
