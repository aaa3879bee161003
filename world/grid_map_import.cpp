/*
 * Turns a textual grid map into a map image, or into a refusal that names the line and column at
 * fault. The text is split into lines once; a Reader then checks the four header lines, checks the
 * rows against the sizes found there, and only then builds the tiles. Each check stops at the
 * first fault, which is stored in the Reader and returned in place of a map. Building relies on
 * those checks and repeats none of them.
 */
#include "world/grid_map_import.h"

#include <charconv>
#include <vector>

#include "world/hex_escape.h"
#include "world/int16.h"
#include "world/text_lines.h"

namespace vorlent {

namespace {

constexpr int kHeaderLines = 4;
constexpr int kRingTile = 4;

// The text's lines; a final line end starts no line.
std::vector<std::string_view> RowsAndHeader(std::string_view text) {
  std::vector<std::string_view> lines = SplitLines(text);
  // Calling back() needs at least one element, so this relies on SplitLines returning a line even
  // for an empty text. Only one empty line is dropped; further blank ones stay and are accepted
  // after the last row.
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// The -1 for an unknown character lies outside the tile values, so Rows can refuse it before Image
// narrows the result to a byte.
int TileOf(char c) {
  switch (c) {
    case '.':
    case 'G':
    case 'S': return 0;
    case 'T':
    case 'W': return 3;
    case '@':
    case 'O': return 4;
    default: return -1;
  }
}

// The character as the refusal shows it: itself when printable, else \xNN.
std::string Shown(char c) {
  // Where char is signed, bytes from 0x80 up would be negative; the cast keeps them in 128..255
  // for the test and the escape. A space fails the test too and is shown as \x20, since it would
  // be hard to see between quotes.
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x21 && b < 0x7F) return std::string("'") + c + "'";
  std::string text;
  AppendHexEscape(text, b);
  return text;
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

class Reader {
 public:
  Reader(std::string_view text, const GridImportOptions& options) : lines_(RowsAndHeader(text)), options_(options) {}

  GridImport Run() {
    // The header must come first: Rows reads the height and width that it stores.
    if (!Header()) return Refused();
    if (!Rows()) return Refused();
    GridImport result;
    result.map = Image();
    return result;
  }

 private:
  // Always returns false, so a check can record its fault and fail in a single return statement.
  bool Refuse(int line, int column, std::string reason) {
    refusal_ = {line, column, std::move(reason)};
    return false;
  }
  GridImport Refused() const { return GridImport{std::nullopt, refusal_}; }

  // Line `number` (from 1) or nothing when the text ends before it.
  const std::string_view* Line(int number) const {
    return number <= static_cast<int>(lines_.size()) ? &lines_[static_cast<std::size_t>(number - 1)] : nullptr;
  }

  // "NAME VALUE" on line `number`; the value's column in `value_column`.
  bool Field(int number, std::string_view name, std::string_view& value, int& value_column) {
    const std::string_view* line = Line(number);
    const std::string expected = "\"" + std::string(name) + (name == "map" ? "" : " ...") + "\"";
    if (line == nullptr) return Refuse(number, 0, "the text ends before the header line " + expected);
    // Only a space ends the name. "height  12" gives the value "12" at column 9; a bare "height"
    // gives an empty value at column 7, just past its end. When no space is found, substr takes
    // the whole line as the word.
    const std::size_t blank = line->find(' ');
    const std::string_view word = line->substr(0, blank);
    if (word != name) {
      const std::string found = word.empty() ? "an empty line" : "\"" + std::string(word) + "\"";
      return Refuse(number, 1, "header line " + expected + " expected here, found " + found);
    }
    if (blank == std::string_view::npos) {
      value = {};
      value_column = static_cast<int>(line->size()) + 1;
    } else {
      const std::size_t start = line->find_first_not_of(' ', blank);
      value = start == std::string_view::npos ? std::string_view{} : line->substr(start);
      value_column = static_cast<int>(start == std::string_view::npos ? line->size() : start) + 1;
    }
    return true;
  }

  bool Size(int number, std::string_view name, int& size) {
    std::string_view value;
    int column = 0;
    if (!Field(number, name, value, column)) return false;
    // The ring adds 2 to each side, so the limit drops to 32765 and the final size still fits in
    // 16 bits.
    const int limit = options_.ring ? kInt16Max - 2 : kInt16Max;
    const std::string range = "0.." + std::to_string(limit) + (options_.ring ? " (with the ring)" : "");
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
    // The number must fill the whole value, so "12 " and "12x" are refused. The minus sign is
    // tested separately because from_chars accepts it, even in "-0". An out-of-range result passes
    // this test, so that a value with too many digits is reported below as too large and not as
    // malformed.
    if (value.empty() || end != value.data() + value.size() || value.front() == '-' ||
        (ec != std::errc() && ec != std::errc::result_out_of_range)) {
      return Refuse(number, column, std::string(name) + " must be a whole number " + range);
    }
    // On out of range from_chars leaves size unchanged, so the error code has to be tested as well
    // as the value.
    if (ec == std::errc::result_out_of_range || size > limit) {
      return Refuse(number, column, std::string(name) + " " + std::string(value) + " is above " + range);
    }
    return true;
  }

  bool Header() {
    std::string_view type;
    std::string_view map_value;
    int column = 0;
    if (!Field(1, "type", type, column)) return false;
    if (type.empty() || type.find(' ') != std::string_view::npos) {
      return Refuse(1, column, "type must be one word, as in \"type octile\"");
    }
    if (!Size(2, "height", height_) || !Size(3, "width", width_)) return false;
    if (!Field(4, "map", map_value, column)) return false;
    if (!IsBlank(map_value)) return Refuse(4, column, "nothing may follow \"map\"");
    return true;
  }

  // Checks every row and every line after them; allocates nothing big.
  bool Rows() {
    for (int row = 1; row <= height_; ++row) {
      const int number = kHeaderLines + row;
      const std::string_view* line = Line(number);
      if (line == nullptr) {
        return Refuse(number, 0, "row " + std::to_string(row) + " of " + std::to_string(height_) + " is missing");
      }
      for (std::size_t i = 0; i < line->size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        // Tested before the character itself, so an overlong row is reported at its first extra
        // column, whatever stands there.
        if (column > width_) {
          return Refuse(number, column,
                        "row " + std::to_string(row) + " is longer than the width " + std::to_string(width_));
        }
        if (TileOf((*line)[i]) < 0) return Refuse(number, column, "unknown map character " + Shown((*line)[i]));
      }
      if (static_cast<int>(line->size()) < width_) {
        return Refuse(number, static_cast<int>(line->size()) + 1,
                      "row " + std::to_string(row) + " has " + std::to_string(line->size()) +
                          " characters, the width is " + std::to_string(width_));
      }
    }
    for (int number = kHeaderLines + height_ + 1; number <= static_cast<int>(lines_.size()); ++number) {
      if (!IsBlank(*Line(number))) {
        return Refuse(number, 1, "a row beyond the height " + std::to_string(height_));
      }
    }
    return true;
  }

  // Call only after Header and Rows have succeeded: line pointers are dereferenced and characters
  // converted without another check.
  MapImage Image() const {
    const int ring = options_.ring ? 1 : 0;
    MapImage map;
    map.author = options_.author;
    map.width = static_cast<i16>(width_ + 2 * ring);
    map.height = static_cast<i16>(height_ + 2 * ring);
    // Every cell starts as the ring tile and the loops overwrite the interior, so the border needs
    // no pass of its own. A 3 by 2 map with a ring becomes 5 by 4, and its first character lands
    // at (2, 2).
    map.tiles.assign(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height),
                     static_cast<std::uint8_t>(kRingTile));
    for (int row = 1; row <= height_; ++row) {
      const std::string_view line = *Line(kHeaderLines + row);
      for (int col = 1; col <= width_; ++col)
        map.tile(col + ring, row + ring) = static_cast<std::uint8_t>(TileOf(line[static_cast<std::size_t>(col - 1)]));
    }
    return map;
  }

  // These are views and options_ is a reference, so the text and the options must outlive the
  // Reader; ImportGridMap uses it only as a temporary within one call.
  std::vector<std::string_view> lines_;
  const GridImportOptions& options_;
  GridImportRefusal refusal_;
  int height_ = 0;
  int width_ = 0;
};

}  // namespace

GridImport ImportGridMap(std::string_view text, const GridImportOptions& options) {
  return Reader(text, options).Run();
}

std::string FormatRefusal(const GridImportRefusal& refusal) {
  std::string text = "line " + std::to_string(refusal.line);
  if (refusal.column > 0) text += ", column " + std::to_string(refusal.column);
  return text + ": " + refusal.reason;
}

}  // namespace vorlent
