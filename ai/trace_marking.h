// The checked marking, for maps without a full marked copy: it sets every cell of columns
// 1..MapWidth and rows 1..MapHeight of a freshly re-created grid.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace vorlent {

// True when (col, row) lies in columns 1..width and rows 1..height.
constexpr bool InsideMap(std::int32_t width, std::int32_t height, std::int32_t col, std::int32_t row) {
  return col >= 1 && col <= width && row >= 1 && row <= height;
}

// Marks route.Grid (already re-created with the ranges 0..MapWidth x
// 0..MapHeight) column by column with range-checked reads of Map: the tank's
// cell 253 (and CellX/CellY), walls 255, the target 0, the rest 254. Raises
// index out of range (9) at the first cell other than the tank's that Map
// lacks, leaving the cells before it marked.
void MarkGridChecked(const World& world, RouteRecord& route, std::int32_t tank_col, std::int32_t tank_row,
                     const RouteTarget& target);

}  // namespace vorlent
