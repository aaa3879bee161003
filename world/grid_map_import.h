// The grid map text format of the path-finding benchmark sets, read into a
// map image:
//   type octile
//   height H
//   width W
//   map
//   <H rows of W characters>
// '.', 'G', 'S' (ground, swamp) become 0, open floor; 'T', 'W' (trees,
// water) 3, wall; '@', 'O' (out of bounds) 4, hard wall.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "world/map_text.h"

namespace vorlent {

inline constexpr const char* kGridMapAuthor = "Moving AI Lab benchmark";

struct GridImportOptions {
  bool ring = false;  // add a ring of tile 4 around the map: W + 2 by H + 2
  std::string author = kGridMapAuthor;
};

// Where and why a text was refused; lines and columns count from 1, column
// 0 when the fault is a whole line (a missing row).
struct GridImportRefusal {
  int line = 0;
  int column = 0;
  std::string reason;
};

// Either the map or the refusal.
struct GridImport {
  std::optional<MapImage> map;
  GridImportRefusal refusal;
};

// Reads the whole text (LF or CR LF line ends; blank lines after the last
// row are allowed). The author is passed through unchecked: the packer
// checks it. Never throws for a bad text; allocates the tiles only once
// every row has been checked.
GridImport ImportGridMap(std::string_view text, const GridImportOptions& options);

// "line L, column C: reason", or "line L: reason" without a column.
std::string FormatRefusal(const GridImportRefusal& refusal);

}  // namespace vorlent
