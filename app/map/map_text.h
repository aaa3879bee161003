// The map file format in memory, and the human-readable text form of a map
// that the packer turns into the binary file and back.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "world/column_major.h"
#include "world/int16.h"

namespace vorlent {

struct MapImage {
  std::string author;  // raw bytes, any but 0x80, at most 126
  i16 width = 0;
  i16 height = 0;
  std::vector<std::uint8_t> tiles;  // column by column: column 1 rows 1..H, column 2, ...

  // Tile (col, row), both counted from 1.
  std::uint8_t tile(int col, int row) const { return tiles[TileIndex(col, row)]; }
  std::uint8_t& tile(int col, int row) { return tiles[TileIndex(col, row)]; }
  std::size_t TileIndex(int col, int row) const {
    return ColumnMajorIndex(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(row - 1),
                            static_cast<std::size_t>(height));
  }
};

// A map that cannot be packed or a file or text that is not a complete map.
struct MapFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The binary file: signature, W, H, name, 0x80, tiles; padded with zero bytes
// to the 10 bytes the loader requires of any file.
std::vector<std::uint8_t> EncodeMapFile(const MapImage& map);
// Reads a complete map file (trailing bytes ignored); raises MapFormatError.
MapImage DecodeMapFile(const std::vector<std::uint8_t>& bytes);
// The bytes a map occupies (header, name, end mark, W x H tiles), judged
// from `head`, the file's first map_format::kHeadBytes bytes (all of a
// shorter file), and the file's length. Raises MapFormatError as
// DecodeMapFile does, also for a file too short for its tiles, so that
// nothing need be read beyond the header to refuse it.
std::uint64_t MapFileExtent(const std::vector<std::uint8_t>& head, std::uint64_t file_length);

// Text form, for example:
//   author "Vorlent"
//   size 3 2
//   tiles chars
//   #.@
//   #57
// "tiles chars" draws each cell as one character: '.' 0, '#' 3, '@' 4, and
// the digits 0..9 for themselves; "tiles numbers" writes each row as decimal
// codes separated by blanks, for maps with codes above 9. Lines starting
// with ';' before "tiles" are comments. The author is quoted; \\, \" and
// \xNN escape the bytes that are not printable ASCII.
std::string FormatMapText(const MapImage& map);
// The same text a line at a time (each with its '\n'), so that a large map
// is never held twice; raises MapFormatError before the first line.
void WriteMapText(const MapImage& map, const std::function<void(std::string_view)>& write_line);

// The next line of a text into `line`, without its line break ('\n' or
// "\r\n"); false after the last.
using NextLine = std::function<bool(std::string& line)>;
// Raises MapFormatError naming the line at fault. Memory grows with the
// rows the text holds, never with the size it declares.
MapImage ParseMapText(const NextLine& next_line);
MapImage ParseMapText(std::string_view text);

}  // namespace vorlent
