// Where a trace starts and what can end it, worked out once per trace from
// the tank and the map and the same for every tracer: the tank's cell, its
// side neighbours on the map and whether a wave can reach a far edge. A
// wave ends at the first scan that reaches a side neighbour of the tank (it
// touches the tank) or expands an open cell of a far edge (it reads beyond
// the grid).
#pragma once

#include <cstdint>

#include "ai/marked_map.h"
#include "world/geometry.h"
#include "world/world.h"

namespace vorlent {

// The steps to a cell's sides, in the order in which the scan tests them:
// right, left, down, up.
inline constexpr std::int32_t kSideCol[4] = {1, -1, 0, 0};
inline constexpr std::int32_t kSideRow[4] = {0, 0, 1, -1};

struct TraceStart {
  // The cell of the tank's centre, which may lie off the map: then the grid
  // holds no tank and no side ends the wave.
  std::int32_t tank_col, tank_row;
  bool tank_inside;
  // Some open cell lies in column MapWidth or row MapHeight (IsFarEdge).
  bool far_edge_open;
};

inline TraceStart TraceStartOf(std::int32_t width, std::int32_t height, const Tank& tank, bool far_edge_open) {
  TraceStart s;
  s.tank_col = TruncCell(tank.X);
  s.tank_row = TruncCell(tank.Y);
  s.tank_inside = InsideMap(width, height, s.tank_col, s.tank_row);
  s.far_edge_open = far_edge_open;
  return s;
}

// Bit k set when side k of the tank's cell (kSideCol, kSideRow) lies on the
// map of `width` x `height`; none when the tank is off it. Asked by the
// forms that test the sides one by one: the chessboard's masks hold no cell
// off the map.
constexpr std::uint32_t SidesOnMap(const TraceStart& s, std::int32_t width, std::int32_t height) {
  if (!s.tank_inside) return 0;
  return (s.tank_col < width ? 1u : 0u) | (s.tank_col > 1 ? 2u : 0u) | (s.tank_row < height ? 4u : 0u) |
         (s.tank_row > 1 ? 8u : 0u);
}

}  // namespace vorlent
