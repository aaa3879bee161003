// The bit wave of a map of 15 rows and at most 32 columns split by the
// colour of a chessboard: cell (c, r) is white when c + r is even, black
// otherwise. Side-by-side cells differ in colour, so a scan's cells are all
// of one colour and the cells it sets all of the other: each scan works on
// half the map. Each colour is two 128-bit registers, the even and the odd
// columns: column c is the byte c / 2 of its register, and row r is bit
// r / 2 of that byte (a column holds every other row of each colour).
#pragma once

#include <cstdint>

#include "ai/bit_wave_kernel.h"

namespace vorlent {

inline constexpr std::int32_t kCheckerWaveStride = 16;
inline constexpr std::int32_t kCheckerWaveMaxColumns = 32;

// Whether a map of this stride (MapHeight + 1) and MapWidth + 1 columns fits.
constexpr bool CheckerWaveFits(std::int32_t stride, std::int32_t columns) {
  return stride == kCheckerWaveStride && columns >= 1 && columns <= kCheckerWaveMaxColumns;
}

// A map's masks in that layout, [colour: white, black][even, odd columns]
// [byte], kept while its marked copy is unchanged.
struct CheckerWaveMasks {
  alignas(16) std::uint8_t open[2][2][16] = {};
  alignas(16) std::uint8_t edge[2][2][16] = {};  // open cells of column MapWidth and row MapHeight
};

// Sets cell (col, row) in `masks`.
inline void SetCheckerCell(std::uint8_t (&masks)[2][2][16], std::int32_t col, std::int32_t row) {
  masks[(col + row) & 1][col & 1][col >> 1] |= static_cast<std::uint8_t>(1u << (row >> 1));
}

// One trace: the target is an open cell other than the tank's; a tank
// outside the map has column and row -1.
struct CheckerWave {
  const CheckerWaveMasks* masks;
  std::int32_t tank_col;
  std::int32_t tank_row;
  std::int32_t target_col;
  std::int32_t target_row;
  std::int32_t scans;  // how many scans may run
  GridBytes grid;      // every byte written: the marked copy with the distances
};

// scan: the scan that ends the trace at cell (col, row), the first of its
// cells in column-major order that has the tank beside it or lies on a far
// edge; -1 when the wave ran empty or used up its scans.
struct CheckerWaveEnd {
  std::int32_t scan = -1;
  std::int32_t col = 0;
  std::int32_t row = 0;
};

#if defined(__x86_64__)
// Only for a CPU with AVX2.
CheckerWaveEnd CheckerWaveAvx2(const CheckerWave& wave);
#endif

}  // namespace vorlent
