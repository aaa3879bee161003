// Raw map file bytes for loader fixtures where the exact bytes matter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlent::testing {

inline std::vector<std::uint8_t> MapBytes(int width, int height, const std::string& name,
                                          const std::vector<std::uint8_t>& tiles) {
  std::vector<std::uint8_t> out{0x4D};
  for (const int v : {width, height}) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0x80);
  out.insert(out.end(), tiles.begin(), tiles.end());
  return out;
}

}  // namespace vorlent::testing
