// The open cells of the map: those a tank may stand on and a wave may enter.
#pragma once

#include <cstdint>

#include "world/byte_grid.h"
#include "world/geometry.h"
#include "world/world.h"

namespace vorlent {

// True when (col, row) lies in the grid and its tile blocks nothing.
inline bool IsOpenCell(const ByteGrid& map, std::int32_t col, std::int32_t row) {
  const std::uint8_t* tile = map.Find(col, row);
  return tile != nullptr && !IsBlockingTile(*tile);
}

// visit(col, row) for every open cell of columns 1..MapWidth and rows
// 1..MapHeight, in reading order: row by row, each from the left.
template <class Visit>
void ForEachOpenCell(const World& world, Visit&& visit) {
  for (std::int32_t row = 1; row <= world.MapHeight; ++row) {
    for (std::int32_t col = 1; col <= world.MapWidth; ++col) {
      if (IsOpenCell(world.Map, col, row)) visit(col, row);
    }
  }
}

}  // namespace vorlent
