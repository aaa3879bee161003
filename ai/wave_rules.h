// Rules shared by the bit-parallel tracers, whatever their layout of bits.
#pragma once

#include <bit>
#include <cstdint>

#include "world/run_error.h"

namespace vorlent {

// Distances are kept as Gray-coded bit planes: consecutive distances differ
// in one bit, the lowest set bit of the larger one, so scan j XORs its
// unreached cells into one plane, PlaneOfScan(j).
constexpr std::uint64_t GrayCode(std::int32_t d) { return static_cast<std::uint64_t>(d ^ (d >> 1)); }
constexpr int PlaneOfScan(std::int32_t j) { return std::countr_zero(static_cast<unsigned>(j + 1)); }

// The tank's side neighbours at (col, row) that a scan can find beside it,
// in the order of the literal tests (right, left, down, up): those inside
// the map, column 0 and row 0 left out since they are never open. Calls
// side(k, col, row) with k the test's place in that order.
template <typename Side>
void ForEachTankSide(std::int32_t width, std::int32_t height, std::int32_t col, std::int32_t row, Side side) {
  if (col < width) side(0, col + 1, row);
  if (col > 1) side(1, col - 1, row);
  if (row < height) side(2, col, row + 1);
  if (row > 1) side(3, col, row - 1);
}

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
