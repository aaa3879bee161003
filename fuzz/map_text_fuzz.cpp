// The text map of `map pack` on arbitrary bytes, read from a file a line at
// a time as the command reads it:
// - it never fails but by MapFormatError (not a map) or FileReadError (a
//   line too long), and the file and the same text in memory agree;
// - a map has sizes 0..32767 and exactly width x height tiles;
// - a map that packs reads back unchanged, and its text form parses back to
//   the same map.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/map/map_files.h"
#include "app/map/map_text.h"
#include "fuzz/finding.h"
#include "fuzz/memory_file.h"
#include "fuzz/same_map.h"
#include "ground/file_read.h"

const char* const vorlent::fuzz::kTarget = "map_text_fuzz";

using vorlent::MapImage;
using vorlent::fuzz::Check;
using vorlent::fuzz::SameMap;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vorlent::fuzz::MemoryFile file("map_text_fuzz");
  file.Write(data, size);
  std::optional<MapImage> read;
  try {
    read = vorlent::ReadMapTextFile(file.path());
  } catch (const vorlent::MapFormatError&) {
  } catch (const vorlent::FileReadError&) {
    return 0;  // a line longer than any map needs: the text form is not asked
  }
  std::optional<MapImage> parsed;
  try {
    parsed = vorlent::ParseMapText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const vorlent::MapFormatError&) {
  }
  Check(read.has_value() == parsed.has_value(), "the file and the text differ");
  if (!read) return 0;
  Check(SameMap(*read, *parsed), "the file and the text give other maps");
  const MapImage& map = *read;
  Check(map.width >= 0 && map.height >= 0, "a negative size");
  Check(map.tiles.size() == static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height),
        "tiles differ from the size");
  std::vector<std::uint8_t> bytes;
  try {
    bytes = vorlent::EncodeMapFile(map);
  } catch (const vorlent::MapFormatError&) {
    return 0;  // an author the format cannot hold
  }
  Check(SameMap(vorlent::DecodeMapFile(bytes), map), "the packed map reads back otherwise");
  Check(SameMap(vorlent::ParseMapText(vorlent::FormatMapText(map)), map), "the map's text parses back otherwise");
  return 0;
}
