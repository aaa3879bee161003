// Test maps and expected wave grids drawn as ASCII rows.
//   Map rows:  '.' tile 0, '#' tile 3, '@' tile 4, a digit for itself.
//   Grid rows: blank-separated codes, '#' 255, '.' 254, 'T' 253, or a number.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ascii_map.h"
#include "world/world.h"

namespace vorlent::testing {

// Sets Map, MapWidth and MapHeight from rows 1..H, each of W characters.
inline void SetMapRows(World& world, const std::vector<std::string>& rows) { DrawMapRows(world, rows); }

// Pixel centre of a cell, for placing a tank.
constexpr i16 CellCentre(int cell) { return static_cast<i16>(cell * 32 - 16); }

// The grid as rows 0..max_row of "c0 c1 ..." in the notation above.
inline std::vector<std::string> GridRows(const ByteGrid& grid) {
  std::vector<std::string> rows;
  for (std::int32_t r = 0; r <= grid.max_row(); ++r) {
    std::string line;
    for (std::int32_t c = 0; c <= grid.max_col(); ++c) {
      const int v = grid.Get(c, r);
      if (c > 0) line += ' ';
      line += v == 255 ? "#" : v == 254 ? "." : v == 253 ? "T" : std::to_string(v);
    }
    rows.push_back(line);
  }
  return rows;
}

// Expected rows 1..H of columns 1..W; column 0 and row 0 must be all 0.
inline std::vector<std::string> WithZeroBorder(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  std::size_t cols = 0;
  if (!rows.empty()) {
    std::istringstream in(rows[0]);
    std::string token;
    while (in >> token) ++cols;
  }
  std::string top = "0";
  for (std::size_t c = 0; c < cols; ++c) top += " 0";
  out.push_back(top);
  for (const auto& row : rows) out.push_back("0 " + row);
  return out;
}

}  // namespace vorlent::testing
