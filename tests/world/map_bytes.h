// Raw map file bytes for loader fixtures where the exact bytes matter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/map_format.h"

namespace vorlent::testing {

// The bytes as written, without the packer's checks: any sizes (their low 16
// bits), any name, any number of tiles, no padding to the minimum length.
inline std::vector<std::uint8_t> MapBytes(int width, int height, const std::string& name,
                                          const std::vector<std::uint8_t>& tiles) {
  std::vector<std::uint8_t> out{map_format::kSignature};
  map_format::AppendInt16(out, width);
  map_format::AppendInt16(out, height);
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(map_format::kNameEnd);
  out.insert(out.end(), tiles.begin(), tiles.end());
  return out;
}

}  // namespace vorlent::testing
