// Maps for simulation tests drawn as rows of characters, row 1 first:
// '.' is tile 0, '#' tile 3, '@' tile 4 (hard wall), a digit its own value.
#pragma once

#include <initializer_list>
#include <string_view>

#include "world/geometry.h"
#include "world/world.h"

namespace vorlent::testing {

inline void DrawMap(World& world, std::initializer_list<std::string_view> rows) {
  const auto height = static_cast<int>(rows.size());
  const auto width = static_cast<int>(rows.begin()->size());
  world.Map.Recreate(width, height);
  world.MapWidth = static_cast<i16>(width);
  world.MapHeight = static_cast<i16>(height);
  int r = 1;
  for (std::string_view row : rows) {
    for (int c = 1; c <= width; ++c) {
      const char ch = row[static_cast<std::size_t>(c - 1)];
      const int tile = ch == '.' ? 0 : ch == '#' ? 3 : ch == '@' ? 4 : ch - '0';
      world.Map.Set(c, r, static_cast<std::uint8_t>(tile));
    }
    ++r;
  }
}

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
