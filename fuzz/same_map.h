// Two map images hold the same map: author, size and every tile.
#pragma once

#include "app/map/map_text.h"

namespace vorlent::fuzz {

inline bool SameMap(const MapImage& a, const MapImage& b) {
  return a.author == b.author && a.width == b.width && a.height == b.height && a.tiles == b.tiles;
}

}  // namespace vorlent::fuzz
