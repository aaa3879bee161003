// The wave exactly as the game describes it: every scan looks at every cell
// of the grid for the current wave value. Kept as the reference for tests
// and as the baseline of the tracer benchmark.
#include "ai/marked_map.h"
#include "ai/tracers.h"
#include "world/geometry.h"

namespace vorlent {

int TraceRouteLiteral(World& world, i16 tank, const RouteTarget& target) {
  const Tank& tnk = world.TankTable(tank);
  RouteRecord& route = world.RouteTable(tank);
  ByteGrid& grid = route.Grid;
  const std::int32_t width = world.MapWidth;
  const std::int32_t height = world.MapHeight;
  grid.Recreate(width, height);
  MarkGridChecked(world, route, TruncCell(tnk.X), TruncCell(tnk.Y), target);

  for (std::int32_t j = 0;;) {
    const auto next = static_cast<std::uint8_t>(j + 1);
    for (std::int32_t x = 1; x <= width; ++x) {
      for (std::int32_t y = 1; y <= height; ++y) {
        if (grid.Get(x, y) != j) continue;
        // Get raises 9 past column MapWidth (first test) or row MapHeight
        // (third test), exactly where the wave leaves the grid.
        if (grid.Get(x + 1, y) == kGridTank) return j + 1;
        if (grid.Get(x - 1, y) == kGridTank) return j + 1;
        if (grid.Get(x, y + 1) == kGridTank) return j + 1;
        if (grid.Get(x, y - 1) == kGridTank) return j + 1;
        if (grid.Get(x + 1, y) == kGridOpen) grid.Set(x + 1, y, next);
        if (grid.Get(x - 1, y) == kGridOpen) grid.Set(x - 1, y, next);
        if (grid.Get(x, y + 1) == kGridOpen) grid.Set(x, y + 1, next);
        if (grid.Get(x, y - 1) == kGridOpen) grid.Set(x, y - 1, next);
      }
    }
    ++j;
    if (j > kMaxScans - 1) return kMaxScans;
  }
}

}  // namespace vorlent
