// Test maps drawn as rows of characters, row 1 first: '.' is tile 0, '#'
// tile 3, '@' tile 4 (hard wall), a digit its own value. Sets Map, MapWidth
// and MapHeight, or gives the map file of the rows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "world/map_format.h"
#include "world/world.h"

namespace vorlent::testing {

template <class Rows>
void DrawMapRows(World& world, const Rows& rows) {
  const auto height = static_cast<int>(rows.size());
  const auto width = height == 0 ? 0 : static_cast<int>(std::string_view(*rows.begin()).size());
  world.Map.Recreate(width, height);
  world.MapWidth = static_cast<i16>(width);
  world.MapHeight = static_cast<i16>(height);
  int r = 1;
  for (const auto& text : rows) {
    const std::string_view row(text);
    for (int c = 1; c <= width; ++c) {
      const char ch = row[static_cast<std::size_t>(c - 1)];
      const int tile = ch == '.' ? 0 : ch == '#' ? 3 : ch == '@' ? 4 : ch - '0';
      world.Map.Set(c, r, static_cast<std::uint8_t>(tile));
    }
    ++r;
  }
}

inline void DrawMap(World& world, std::initializer_list<std::string_view> rows) { DrawMapRows(world, rows); }

using MapRows = std::vector<std::string_view>;

// The map file of `rows` as `map pack` writes it: author "t", the tiles
// column by column, zero bytes up to the least length the loader takes.
inline std::vector<std::uint8_t> MapFileOf(const MapRows& rows) {
  World world;
  DrawMapRows(world, rows);
  std::vector<std::uint8_t> out{map_format::kSignature};
  map_format::AppendInt16(out, world.MapWidth);
  map_format::AppendInt16(out, world.MapHeight);
  out.push_back('t');
  out.push_back(map_format::kNameEnd);
  for (int c = 1; c <= world.MapWidth; ++c) {
    for (int r = 1; r <= world.MapHeight; ++r) out.push_back(world.Map.Get(c, r));
  }
  if (out.size() < map_format::kMinFileBytes) out.resize(map_format::kMinFileBytes, 0);
  return out;
}

}  // namespace vorlent::testing
