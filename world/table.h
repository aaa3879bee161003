// Fixed tables indexed from a lower bound (1 for every world table).
#pragma once

#include <array>
#include <cstddef>

#include "world/run_error.h"

namespace vorlent {

template <class T, int Lo, int Hi>
struct Table {
  static_assert(Lo <= Hi);
  static constexpr int kLower = Lo;
  static constexpr int kUpper = Hi;
  static constexpr std::size_t kSize = static_cast<std::size_t>(Hi - Lo + 1);

  std::array<T, kSize> items{};

  static constexpr bool InRange(int i) { return i >= Lo && i <= Hi; }

  // Element i; an index outside Lo..Hi raises index out of range (9).
  constexpr T& operator()(int i) {
    if (!InRange(i)) ThrowRunError(ErrorNumber::IndexOutOfRange);
    return items[static_cast<std::size_t>(i - Lo)];
  }
  constexpr const T& operator()(int i) const {
    if (!InRange(i)) ThrowRunError(ErrorNumber::IndexOutOfRange);
    return items[static_cast<std::size_t>(i - Lo)];
  }

  // Element i for loop counters that run over the table's own bounds.
  constexpr T& at_unchecked(int i) { return items[static_cast<std::size_t>(i - Lo)]; }
  constexpr const T& at_unchecked(int i) const { return items[static_cast<std::size_t>(i - Lo)]; }
};

}  // namespace vorlent
