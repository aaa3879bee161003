// The map marked for tracing, kept while Map and its sizes are unchanged:
// the frontier tracer and the bit wave start every trace from a copy of it.
#pragma once

#include <cstdint>
#include <vector>

#include "world/world.h"

namespace vorlent {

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
};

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

}  // namespace vorlent
