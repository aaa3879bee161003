// The marking of a trace's grid: from the map marked for tracing, kept while
// Map and its sizes are unchanged (the frontier tracer and the bit wave start
// every trace from a copy of it), or checked cell by cell.
#pragma once

#include <cstdint>
#include <vector>

#include "world/world.h"

namespace vorlent {

// True when (col, row) lies in columns 1..width and rows 1..height.
constexpr bool InsideMap(std::int32_t width, std::int32_t height, std::int32_t col, std::int32_t row) {
  return col >= 1 && col <= width && row >= 1 && row <= height;
}

// True when (col, row) lies in column MapWidth or row MapHeight: a wave that
// expands an open cell there reads beyond the grid.
constexpr bool IsFarEdge(std::int32_t width, std::int32_t height, std::int32_t col, std::int32_t row) {
  return col == width || row == height;
}

// Whether some cell of the map's far edges (IsFarEdge) is open by
// `open(col, row)`.
template <typename Open>
bool AnyFarEdgeOpen(std::int32_t width, std::int32_t height, Open open) {
  for (std::int32_t col = 1; col <= width; ++col) {
    if (open(col, height)) return true;
  }
  for (std::int32_t row = 1; row <= height; ++row) {
    if (open(width, row)) return true;
  }
  return false;
}

// Map marked without tank and target: walls 255, open cells 254, column 0
// and row 0 zero; laid out like the grid (stride MapHeight + 1).
struct MarkedMap {
  bool valid = false;
  std::uint64_t map_revision = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Changes with every rebuild, so data derived from the copy can tell when
  // it is stale.
  std::uint64_t generation = 0;
  // Some cell of column MapWidth or row MapHeight is open, so a wave can
  // reach a cell whose expansion reads beyond the grid.
  bool far_edge_open = true;
  std::vector<std::uint8_t> cells;
  // A large map whose cells are mostly open, as the runs of its other bytes:
  // a grid is written as open cells at the speed of a fill, then the runs,
  // instead of being copied from `cells` (reading a megabyte a trace cost
  // more than twice the fill). Empty where the copy is the faster.
  struct Run {
    std::uint32_t at;
    std::uint32_t length;
    std::uint8_t value;
  };
  std::vector<Run> runs;
};

// Writes every byte of `marked` into `cells` (a grid of its sizes).
void WriteMarked(const MarkedMap& marked, std::uint8_t* cells);

// The one marked copy of the core, brought up to date with Map. Null when
// Map does not cover MapWidth x MapHeight or a size is negative (the checked
// marking must then raise at the right cell) or when there is no memory for
// the copy.
const MarkedMap* RefreshMarkedMap(const World& world);

// The marking rules applied to a copy of `marked` in route.Grid, already
// re-created with the copy's sizes: the tank's cell wins over a wall and the
// target, a wall wins over the target.
void MarkFromCopy(const MarkedMap& marked, RouteRecord& route, std::int32_t tank_col, std::int32_t tank_row,
                  const RouteTarget& target);

// Marks route.Grid (already re-created with the ranges 0..MapWidth x
// 0..MapHeight) column by column with range-checked reads of Map: the tank's
// cell 253 (and CellX/CellY), walls 255, the target 0, the rest 254. Raises
// index out of range (9) at the first cell other than the tank's that Map
// lacks, leaving the cells before it marked.
void MarkGridChecked(const World& world, RouteRecord& route, std::int32_t tank_col, std::int32_t tank_row,
                     const RouteTarget& target);

}  // namespace vorlent
