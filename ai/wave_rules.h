// Rules shared by the bit-parallel tracers, whatever their layout of bits.
#pragma once

#include <bit>
#include <cstdint>

#include "world/run_error.h"

namespace vorlent {

// Runs write.template operator()<K>() with K the planes that distances up to
// max_distance need (bit_width of it, at least 1): the others are empty.
template <typename Write>
void WithPlanesUsed(std::int32_t max_distance, Write write) {
  switch (std::bit_width(static_cast<unsigned>(max_distance))) {
    case 0:
    case 1: return write.template operator()<1>();
    case 2: return write.template operator()<2>();
    case 3: return write.template operator()<3>();
    case 4: return write.template operator()<4>();
    case 5: return write.template operator()<5>();
    case 6: return write.template operator()<6>();
    case 7: return write.template operator()<7>();
    default: return write.template operator()<8>();
  }
}

// Scan j ends the trace at cell (col, row), the first of its cells in
// column-major order that has the tank beside it or reads beyond the grid.
// That cell decides by the tests of the literal scan in their order: right
// (reads beyond in column MapWidth), left, down (reads beyond in row
// MapHeight), up. Returns the scan count or raises index out of range (9).
inline int EndOfTrace(std::int32_t j, std::int32_t col, std::int32_t row, std::int32_t width, std::int32_t height,
                      bool tank_inside, std::int32_t tank_col, std::int32_t tank_row) {
  if (col == width) ThrowRunError(ErrorNumber::IndexOutOfRange);
  if (tank_inside && tank_row == row && (tank_col == col + 1 || tank_col == col - 1)) return j + 1;
  if (row == height) ThrowRunError(ErrorNumber::IndexOutOfRange);
  return j + 1;
}

}  // namespace vorlent
