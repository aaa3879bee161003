// The grid-map text of `map import` on arbitrary bytes, read from a file as
// the command reads it, and checked against what the text says:
// - read whole, or fed in two pieces cut where the input says, the reader
//   reaches the same map or the same refusal;
// - a refusal names a line and column inside the text and a reason;
// - a map has the declared size (two more each way with the ring), at least
//   one row and one column, and each tile is the one its character stands
//   for; with the ring the border is tile 4;
// - a map packs and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/map/grid_map_import.h"
#include "app/map/map_files.h"
#include "app/map/text_lines.h"
#include "fuzz/finding.h"
#include "fuzz/memory_file.h"
#include "fuzz/same_map.h"
#include "ground/file_read.h"

const char* const vorlent::fuzz::kTarget = "grid_map_fuzz";

namespace {

using vorlent::GridImport;
using vorlent::GridImportOptions;
using vorlent::MapImage;
using vorlent::fuzz::Check;
using vorlent::fuzz::Finding;

// The tile a map character stands for, -1 for none.
int TileOf(char c) {
  if (c != 0 && std::string_view(".GS").find(c) != std::string_view::npos) return 0;
  if (c != 0 && std::string_view("TW").find(c) != std::string_view::npos) return 3;
  if (c != 0 && std::string_view("@O").find(c) != std::string_view::npos) return 4;
  return -1;
}

void CheckSame(const GridImport& a, const GridImport& b, const char* what) {
  Check(a.map.has_value() == b.map.has_value(), what);
  if (a.map) {
    Check(vorlent::fuzz::SameMap(*a.map, *b.map), what);
  } else {
    Check(vorlent::FormatRefusal(a.refusal) == vorlent::FormatRefusal(b.refusal), what);
  }
}

// The map against the text's rows, split the plain way.
void CheckMap(std::string_view text, const MapImage& map, bool ring) {
  std::vector<std::string_view> lines = vorlent::SplitLines(text);
  if (lines.back().empty()) lines.pop_back();
  const int r = ring ? 1 : 0;
  const int width = map.width - 2 * r, height = map.height - 2 * r;
  Check(width >= 1 && height >= 1, "a map without rows or columns");
  Check(static_cast<int>(lines.size()) >= 4 + height, "fewer rows than the map holds");
  Check(map.tiles.size() == static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height),
        "tiles differ from the size");
  for (int row = 1; row <= height; ++row) {
    const std::string_view line = lines[static_cast<std::size_t>(3 + row)];
    Check(static_cast<int>(line.size()) == width, "a row of another length passed");
    for (int col = 1; col <= width; ++col) {
      Check(map.tile(col + r, row + r) == TileOf(line[static_cast<std::size_t>(col - 1)]),
            "tile differs from its character");
    }
  }
  for (std::size_t k = static_cast<std::size_t>(4 + height); k < lines.size(); ++k) {
    Check(lines[k].find_first_not_of(" \t") == std::string_view::npos, "a line after the rows is not blank");
  }
  if (ring) {
    for (int c = 1; c <= map.width; ++c) Check(map.tile(c, 1) == 4 && map.tile(c, map.height) == 4, "ring");
    for (int w = 1; w <= map.height; ++w) Check(map.tile(1, w) == 4 && map.tile(map.width, w) == 4, "ring");
  }
  const MapImage back = vorlent::DecodeMapFile(vorlent::EncodeMapFile(map));
  Check(vorlent::fuzz::SameMap(back, map), "the packed map reads back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vorlent::fuzz::MemoryFile file("grid_map_fuzz");
  file.Write(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool ring : {false, true}) {
    GridImportOptions options;
    options.ring = ring;
    GridImport read;
    try {
      read = vorlent::ReadGridMapFile(file.path(), options);
    } catch (const vorlent::FileReadError&) {
      Finding("a memory file could not be read");
    }
    CheckSame(read, vorlent::ImportGridMap(text, options), "the file and the text differ");
    // Cut where the first byte says, and again after every byte of a short text.
    vorlent::GridMapReader pieces(options);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    pieces.Feed(text.substr(0, cut));
    pieces.Feed(text.substr(cut));
    CheckSame(read, pieces.Finish(), "two pieces differ from the whole");
    if (size <= 64) {
      vorlent::GridMapReader bytes(options);
      for (char c : text) bytes.Feed(std::string_view(&c, 1));
      CheckSame(read, bytes.Finish(), "byte by byte differs from the whole");
    }
    if (read.map) {
      CheckMap(text, *read.map, ring);
    } else {
      Check(read.refusal.line >= 1 && read.refusal.column >= 0 && !read.refusal.reason.empty(), "an empty refusal");
      const std::size_t lines = vorlent::SplitLines(text).size();
      Check(static_cast<std::size_t>(read.refusal.line) <= lines + 1, "a refusal beyond the text's lines");
    }
  }
  return 0;
}
