#include "ai/trace_marking.h"

#include "ai/route_trace.h"
#include "world/geometry.h"

namespace vorlent {

void MarkGridChecked(const World& world, RouteRecord& route, std::int32_t tank_col, std::int32_t tank_row,
                     const RouteTarget& target) {
  ByteGrid& grid = route.Grid;
  const std::int32_t width = world.MapWidth;
  const std::int32_t height = world.MapHeight;
  for (std::int32_t x = 1; x <= width; ++x) {
    for (std::int32_t y = 1; y <= height; ++y) {
      // The tank's cell is tested before Map is read, so it is 253 even on a
      // wall and even where Map has no such cell.
      if (x == tank_col && y == tank_row) {
        grid.Set(x, y, kGridTank);
        route.CellX = static_cast<i16>(x);
        route.CellY = static_cast<i16>(y);
      } else if (IsBlockingTile(world.Map.Get(x, y))) {
        grid.Set(x, y, kGridWall);
      } else if (x == target.Col && y == target.Row) {
        grid.Set(x, y, kGridTarget);
      } else {
        grid.Set(x, y, kGridOpen);
      }
    }
  }
}

}  // namespace vorlent
