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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/map/map_text.h"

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

// The text judged as it comes, piece by piece, with no need to hold it:
// memory grows with the rows kept, not with the text (blank lines after the
// rows cost nothing). The first fault ends the judgement; later pieces are
// then ignored.
class GridMapReader {
 public:
  // The longest header line ("type ...", "height ...", ...).
  static constexpr std::size_t kMaxHeaderLine = 4096;

  explicit GridMapReader(const GridImportOptions& options) : options_(options) {}
  // Judges the next piece of the text; false once it has been refused.
  bool Feed(std::string_view piece);
  // The map, or the refusal, once the whole text has been fed. Allocates
  // the map's tiles only once every row has been checked.
  GridImport Finish();

 private:
  void Byte(char c);
  void Character(char c);
  void EndLine();
  bool Header();
  bool Refuse(int line, int column, std::string reason);

  GridImportOptions options_;
  GridImportRefusal refusal_;
  bool refused_ = false;
  int line_ = 1;               // the line being read, from 1
  bool line_started_ = false;  // it holds a byte (a final line end starts no line)
  bool pending_cr_ = false;    // a '\r' that ends the line when '\n' follows
  std::string header_line_;    // lines 1..4, as they come
  int row_length_ = 0;         // characters of the row being read
  int height_ = 0;
  int width_ = 0;
  std::vector<std::uint8_t> rows_;  // the tiles row by row, as checked
};

// The whole text at once (LF or CR LF line ends; blank lines after the last
// row are allowed). The author is passed through unchecked: the packer
// checks it. Never throws for a bad text.
GridImport ImportGridMap(std::string_view text, const GridImportOptions& options);

// "line L, column C: reason", or "line L: reason" without a column.
std::string FormatRefusal(const GridImportRefusal& refusal);

}  // namespace vorlent
