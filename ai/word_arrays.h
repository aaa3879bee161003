// The word arrays of a bit-parallel wave, carved from one buffer that keeps
// its size between traces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace vorlent {

// Words before word 0 and after the last of each array, so that a step may
// read f[-1] and f[last + 1] (and the AVX2 steps whole registers there).
inline constexpr std::size_t kWordArrayPad = 4;

// Points each of `arrays` at `words` zeroed words of `storage` (rounded up
// to whole 32-byte registers), kWordArrayPad words inside its own span, with
// word 0 on a 32-byte boundary for the AVX2 loads. False without memory.
inline bool CarveWordArrays(std::vector<std::uint64_t>& storage, std::size_t words, std::span<std::uint64_t*> arrays) {
  constexpr std::size_t kRegister = 4;  // words of a 32-byte register
  const std::size_t span = (words + kRegister - 1) / kRegister * kRegister + 2 * kWordArrayPad;
  try {
    storage.assign(span * arrays.size() + kRegister, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::uint64_t* base = storage.data();
  while (reinterpret_cast<std::uintptr_t>(base) % 32 != 0) ++base;
  for (std::size_t a = 0; a < arrays.size(); ++a) arrays[a] = base + a * span + kWordArrayPad;
  return true;
}

}  // namespace vorlent
