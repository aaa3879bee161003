// Grids here are stored column by column: the cells of column 0 from its
// first row down, then column 1, and so on.
#pragma once

#include <cstddef>

namespace vorlent {

// Where cell (col, row) sits when every column holds `column_length` cells;
// col and row count from 0.
constexpr std::size_t ColumnMajorIndex(std::size_t col, std::size_t row, std::size_t column_length) {
  return col * column_length + row;
}

static_assert(ColumnMajorIndex(2, 1, 3) == 7);

}  // namespace vorlent
