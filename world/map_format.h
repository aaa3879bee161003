// The binary map file, byte by byte: the signature, the width and the height
// as little-endian 16-bit words, the author name closed by an end mark, then
// one byte per tile, column by column. The loader, the packer, the fuzz
// target and the test fixtures all read and write it through these names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/int16.h"

namespace vorlent::map_format {

inline constexpr std::uint8_t kSignature = 0x4D;  // "M"
inline constexpr std::size_t kWidthAt = 1;
inline constexpr std::size_t kHeightAt = 3;
inline constexpr std::size_t kNameAt = 5;
inline constexpr std::uint8_t kNameEnd = 0x80;
// The name holds at most 126 bytes: the end mark must be among the first
// 127 bytes after the sizes.
inline constexpr std::size_t kMaxNameBytes = 126;
inline constexpr std::size_t kMaxNameField = kMaxNameBytes + 1;
// The bytes that hold the signature, the sizes and the name with its end
// mark, however long the name: the header a reader needs before the tiles.
inline constexpr std::size_t kHeadBytes = kNameAt + kMaxNameField;
// Any shorter file is refused, whatever it holds.
inline constexpr std::size_t kMinFileBytes = 10;

// The 16-bit word stored low byte first at data[at].
constexpr i16 Int16At(const std::uint8_t* data, std::size_t at) {
  return static_cast<i16>(static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)));
}

// Appends `value` low byte first; only its low 16 bits are kept.
inline void AppendInt16(std::vector<std::uint8_t>& out, int value) {
  const auto u = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}

static_assert(kNameAt == kHeightAt + 2 && kHeightAt == kWidthAt + 2, "the sizes follow the signature");
static_assert(Int16At(std::array<std::uint8_t, 2>{0xFF, 0x7F}.data(), 0) == 32767);

}  // namespace vorlent::map_format
