// Map and tank fixtures for simulation tests; maps are drawn as in
// tests/support/ascii_map.h.
#pragma once

#include <initializer_list>
#include <string_view>

#include "tests/support/ascii_map.h"
#include "world/geometry.h"
#include "world/world.h"

namespace vorlent::testing {

// An open map of width x height tiles of 0.
inline void OpenMap(World& world, int width, int height) {
  world.Map.Recreate(width, height);
  world.MapWidth = static_cast<i16>(width);
  world.MapHeight = static_cast<i16>(height);
}

// Tank i alive at (x, y) pixels, facing `direction`.
inline Tank& PlaceTank(World& world, int i, int x, int y, int direction = 0) {
  Tank& t = world.TankTable(i);
  t.X = static_cast<i16>(x);
  t.Y = static_cast<i16>(y);
  t.Direction = static_cast<i16>(direction);
  t.Alive = kTrue;
  return t;
}

}  // namespace vorlent::testing
