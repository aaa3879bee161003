/*
 * Reads a grid map text byte by byte into a MapImage, or into the first refusal. Feed hands each
 * byte to Byte, which settles line ends and passes the rest to Character; that gathers header
 * lines whole and checks row characters on arrival, while EndLine judges each finished line. The
 * header sets height_ and width_, against which the rows are then measured. Once refused_ is set
 * nothing more is judged, and Finish, called last and once, builds the map or hands back refusal_.
 */
#include "app/map/grid_map_import.h"

#include <charconv>
#include <vector>

#include "app/map/hex_escape.h"
#include "world/int16.h"

namespace vorlent {

namespace {

constexpr int kHeaderLines = 4;
constexpr int kRingTile = 4;

// Case matters: 'g' is as unknown as 'x' and gives -1, which the caller turns into a refusal.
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
  const auto b = static_cast<unsigned char>(c);
  // The range starts at 0x21, not 0x20, so a space shows as \x20 and not as an invisible mark
  // between quotes.
  if (b >= 0x21 && b < 0x7F) return std::string("'") + c + "'";
  std::string text;
  AppendHexEscape(text, b);
  return text;
}

// A piece of a header line as a refusal echoes it: unprintable bytes as
// \xNN, and no more than 64 bytes of it.
std::string Echoed(std::string_view text) {
  constexpr std::size_t kLongest = 64;
  // The cut comes before the escaping, so the limit counts bytes of the text: 64 unprintable bytes
  // still echo as 256 characters.
  return text.size() <= kLongest ? HexEscaped(text) : HexEscaped(text.substr(0, kLongest)) + "...";
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// "NAME VALUE" as line `number`; the value's column in `value_column`.
bool Field(int number, std::string_view line, std::string_view name, std::string_view& value, int& value_column,
           GridImportRefusal& refusal) {
  const std::string expected = "\"" + std::string(name) + (name == "map" ? "" : " ...") + "\"";
  // Only a space ends the name; with a tab after it, "height\t5" is one word and is refused as the
  // wrong header line.
  const std::size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  if (word != name) {
    const std::string found = word.empty() ? "an empty line" : "\"" + Echoed(word) + "\"";
    refusal = {number, 1, "header line " + expected + " expected here, found " + found};
    return false;
  }
  if (blank == std::string_view::npos) {
    value = {};
    // Without a value the column points just past the line: "height" alone gives column 7, while
    // "height 5" gives 8, where the 5 stands.
    value_column = static_cast<int>(line.size()) + 1;
  } else {
    const std::size_t start = line.find_first_not_of(' ', blank);
    value = start == std::string_view::npos ? std::string_view{} : line.substr(start);
    value_column = static_cast<int>(start == std::string_view::npos ? line.size() : start) + 1;
  }
  return true;
}

// A map needs at least one row and one column, and the format holds at
// most 32767 of each, two fewer with the ring.
bool Size(int number, std::string_view line, std::string_view name, bool ring, int& size, GridImportRefusal& refusal) {
  std::string_view value;
  int column = 0;
  if (!Field(number, line, name, value, column, refusal)) return false;
  // The ring adds two to each side, so 32765 is the most that still fits 32767 afterwards.
  const int limit = ring ? kInt16Max - 2 : kInt16Max;
  const std::string range = "1.." + std::to_string(limit) + (ring ? " (with the ring)" : "");
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
  // The whole value must be digits: "12x" and "12 " leave `end` short of the value's end, and the
  // test for '-' also turns away "-0", which would parse as 0. A number too large for an int
  // passes here, to be refused below as above the range.
  if (value.empty() || end != value.data() + value.size() || value.front() == '-' ||
      (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    refusal = {number, column, std::string(name) + " must be a whole number " + range};
    return false;
  }
  // from_chars leaves `size` unset by an overflowing number, so the error code has to be asked
  // before `size` is compared.
  if (ec == std::errc::result_out_of_range || size > limit) {
    refusal = {number, column, std::string(name) + " " + Echoed(value) + " is above " + range};
    return false;
  }
  if (size == 0) {
    refusal = {number, column, std::string(name) + " 0 leaves the map empty: it must be " + range};
    return false;
  }
  return true;
}

// `line` must be 1..4; Finish asks only while line_ is still within the header.
const char* HeaderName(int line) {
  static constexpr const char* kNames[] = {"type", "height", "width", "map"};
  return kNames[line - 1];
}

}  // namespace

// Returns false so that Header can refuse and return in one statement.
bool GridMapReader::Refuse(int line, int column, std::string reason) {
  refusal_ = {line, column, std::move(reason)};
  refused_ = true;
  return false;
}

bool GridMapReader::Feed(std::string_view piece) {
  // The test of refused_ before each byte keeps the first refusal from being overwritten by a
  // later one.
  for (std::size_t i = 0; i < piece.size() && !refused_; ++i) Byte(piece[i]);
  return !refused_;
}

// A '\r' ends a line only with the '\n' after it, so it waits for the next
// byte before it is judged as a character.
void GridMapReader::Byte(char c) {
  if (pending_cr_) {
    pending_cr_ = false;
    if (c == '\n') {
      EndLine();
      return;
    }
    Character('\r');
    // The held '\r' may itself have been refused, for instance as an unknown map character;
    // judging `c` as well would replace that refusal.
    if (refused_) return;
  }
  if (c == '\n') {
    EndLine();
  } else if (c == '\r') {
    pending_cr_ = true;
    line_started_ = true;
  } else {
    Character(c);
  }
}

void GridMapReader::Character(char c) {
  line_started_ = true;
  if (line_ <= kHeaderLines) {
    // The cap bounds the memory a text without line ends can take: byte 4097 is refused before it
    // is stored. The '\r' of a CR LF never gets here and does not count.
    if (header_line_.size() >= kMaxHeaderLine) {
      Refuse(line_, static_cast<int>(kMaxHeaderLine) + 1,
             "a header line may hold at most " + std::to_string(kMaxHeaderLine) + " bytes");
      return;
    }
    header_line_ += c;
    return;
  }
  const int row = line_ - kHeaderLines;
  if (row <= height_) {
    // Counted before the check, so the column is from 1: with width 5 the sixth character is
    // refused at column 6, and rows_ never holds more than width_ x height_ tiles.
    const int column = ++row_length_;
    if (column > width_) {
      Refuse(line_, column, "row " + std::to_string(row) + " is longer than the width " + std::to_string(width_));
      return;
    }
    const int tile = TileOf(c);
    if (tile < 0) {
      Refuse(line_, column, "unknown map character " + Shown(c));
      return;
    }
    rows_.push_back(static_cast<std::uint8_t>(tile));
    return;
  }
  // Past the last row blanks are let through and not stored, so lines of spaces or tabs may follow
  // the map.
  if (c != ' ' && c != '\t') Refuse(line_, 1, "a row beyond the height " + std::to_string(height_));
}

void GridMapReader::EndLine() {
  if (line_ <= kHeaderLines) {
    if (!Header()) return;
    header_line_.clear();
  } else if (const int row = line_ - kHeaderLines; row <= height_ && row_length_ < width_) {
    Refuse(line_, row_length_ + 1,
           "row " + std::to_string(row) + " has " + std::to_string(row_length_) + " characters, the width is " +
               std::to_string(width_));
    return;
  }
  ++line_;
  row_length_ = 0;
  line_started_ = false;
}

// Judges header line line_, held whole in header_line_.
bool GridMapReader::Header() {
  std::string_view value;
  int column = 0;
  bool good = false;
  switch (line_) {
    case 1:
      good = Field(1, header_line_, "type", value, column, refusal_);
      // Any single word will do as the type; a second word or a trailing space is refused.
      if (good && (value.empty() || value.find(' ') != std::string_view::npos))
        return Refuse(1, column, "type must be one word, as in \"type octile\"");
      break;
    case 2: good = Size(2, header_line_, "height", options_.ring, height_, refusal_); break;
    case 3: good = Size(3, header_line_, "width", options_.ring, width_, refusal_); break;
    default:
      good = Field(4, header_line_, "map", value, column, refusal_);
      if (good && !IsBlank(value)) return Refuse(4, column, "nothing may follow \"map\"");
      break;
  }
  // Field and Size write refusal_ directly and know nothing of refused_, so it is set here for
  // them.
  refused_ = !good;
  return good;
}

GridImport GridMapReader::Finish() {
  // No '\n' can follow any more, so a '\r' at the very end is a character of its line and is
  // judged as one.
  if (!refused_ && pending_cr_) {
    pending_cr_ = false;
    Character('\r');
  }
  if (!refused_ && line_started_) EndLine();  // a last line without a line end
  if (!refused_ && line_ <= kHeaderLines) {
    const std::string name = HeaderName(line_);
    Refuse(line_, 0, "the text ends before the header line \"" + name + (name == "map" ? "" : " ...") + "\"");
  }
  if (!refused_ && line_ <= kHeaderLines + height_) {
    const int row = line_ - kHeaderLines;
    Refuse(line_, 0, "row " + std::to_string(row) + " of " + std::to_string(height_) + " is missing");
  }
  if (refused_) return GridImport{std::nullopt, refusal_};
  const int ring = options_.ring ? 1 : 0;
  MapImage map;
  map.author = options_.author;
  // Size has bounded both numbers with the ring in mind, so the narrowing to i16 loses nothing.
  map.width = static_cast<i16>(width_ + 2 * ring);
  map.height = static_cast<i16>(height_ + 2 * ring);
  // Every cell starts as the ring tile; the loop below overwrites all but the border, which with a
  // ring is what remains of it.
  map.tiles.assign(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height),
                   static_cast<std::uint8_t>(kRingTile));
  const std::uint8_t* tile = rows_.data();
  // tile() counts from 1 here. With a ring the text's cell (1, 1) lands on (2, 2), leaving row and
  // column 1 and the last ones untouched.
  for (int row = 1; row <= height_; ++row) {
    for (int col = 1; col <= width_; ++col) map.tile(col + ring, row + ring) = *tile++;
  }
  rows_ = {};
  GridImport result;
  result.map = std::move(map);
  return result;
}

GridImport ImportGridMap(std::string_view text, const GridImportOptions& options) {
  GridMapReader reader(options);
  // Feed's answer can be dropped, as Finish returns the refusal it stands for.
  reader.Feed(text);
  return reader.Finish();
}

std::string FormatRefusal(const GridImportRefusal& refusal) {
  std::string text = "line " + std::to_string(refusal.line);
  if (refusal.column > 0) text += ", column " + std::to_string(refusal.column);
  return text + ": " + refusal.reason;
}

}  // namespace vorlent
