/*
 * Converts a map between its binary file form and a line-based text form, with MapImage as the
 * middle step. EncodeMapFile and FormatMapText check the image with CheckPackable before they
 * write anything, while ParseMapText checks it last, once header and rows are filled in. Faults
 * found here are raised as MapFormatError; those tied to a text line go through LineError, which
 * puts the line number in front.
 */
#include "world/map_text.h"

#include <charconv>
#include <sstream>

#include "world/hex_escape.h"
#include "world/map_format.h"
#include "world/text_lines.h"

namespace vorlent {

namespace {

using map_format::kMaxNameBytes;
using map_format::kMinFileBytes;
using map_format::kNameEnd;
using map_format::kSignature;

std::size_t CellCount(const MapImage& map) {
  return static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height);
}

void CheckPackable(const MapImage& map) {
  // Must precede the tile count test: CellCount would turn a negative size into a huge count.
  if (map.width < 0 || map.height < 0) throw MapFormatError("width and height must not be negative");
  if (map.author.size() > kMaxNameBytes) throw MapFormatError("author name longer than 126 bytes");
  // DecodeMapFile ends the name at the first such byte, so one inside the name would cut it short
  // and shift the tiles.
  if (map.author.find(static_cast<char>(kNameEnd)) != std::string::npos)
    throw MapFormatError("author name holds the byte 0x80");
  if (map.tiles.size() != CellCount(map)) throw MapFormatError("tile count is not width x height");
}

// Meant for codes 0..9, where CharTile gives the same code back: 3 becomes '#', 7 becomes '7'. A
// higher code would not survive the way back, so FormatMapText switches to numbers for it.
char TileChar(std::uint8_t tile) {
  switch (tile) {
    case 0: return '.';
    case 3: return '#';
    case 4: return '@';
    default: return static_cast<char>('0' + tile);
  }
}

int CharTile(char c) {
  if (c == '.') return 0;
  if (c == '#') return 3;
  if (c == '@') return 4;
  if (c >= '0' && c <= '9') return c - '0';
  return -1;
}

std::string QuoteAuthor(const std::string& author) {
  std::string out = "\"";
  for (const char ch : author) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == '"') {
      out += '\\';
      out += ch;
    } else if (!IsPrintableAscii(b)) {
      AppendHexEscape(out, b);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void LineError(int line, const std::string& what) {
  throw MapFormatError("line " + std::to_string(line) + ": " + what);
}

std::string UnquoteAuthor(std::string_view s, int line) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') LineError(line, "author must be quoted");
  const std::string_view body = s.substr(1, s.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '"') LineError(line, "unescaped quote in author");
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 >= body.size()) LineError(line, "dangling escape in author");
    const char e = body[++i];
    if (e == '\\' || e == '"') {
      out += e;
    } else if (e == 'x' && i + 2 < body.size() && HexDigit(body[i + 1]) >= 0 && HexDigit(body[i + 2]) >= 0) {
      // For \x41 this gives 4 * 16 + 1 = 65, the letter A. The loop's own ++i then steps past the
      // second digit.
      out += static_cast<char>(HexDigit(body[i + 1]) * 16 + HexDigit(body[i + 2]));
      i += 2;
    } else {
      LineError(line, "bad escape in author");
    }
  }
  return out;
}

i16 ParseSize(std::string_view token, int line) {
  int value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  // from_chars stops at the first character it cannot use, so 12a parses as 12 and only the end
  // test refuses it; a number too large for int shows up in ec.
  if (ec != std::errc() || end != token.data() + token.size() || value < 0 || value > kInt16Max)
    LineError(line, "size must be two numbers 0..32767");
  return static_cast<i16>(value);
}

// Runs of spaces give no empty tokens. A tab is no separator: it stays in its token and makes the
// number parse fail. The tokens point into the text behind s, which must outlive them.
std::vector<std::string_view> SplitBlanks(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeMapFile(const MapImage& map) {
  CheckPackable(map);
  std::vector<std::uint8_t> out;
  out.reserve(map_format::kNameAt + map.author.size() + 1 + map.tiles.size() + kMinFileBytes);
  out.push_back(kSignature);
  map_format::AppendInt16(out, map.width);
  map_format::AppendInt16(out, map.height);
  out.insert(out.end(), map.author.begin(), map.author.end());
  out.push_back(kNameEnd);
  // LoadMap reads tiles column by column, so map.tiles has to hold them in that order.
  out.insert(out.end(), map.tiles.begin(), map.tiles.end());
  // A 0 x 0 map with no author takes 1 + 4 + 1 = 6 bytes. DecodeMapFile and LoadMap both refuse a
  // file under the minimum, so zeros fill it up to 10.
  if (out.size() < kMinFileBytes) out.resize(kMinFileBytes, 0);
  return out;
}

MapImage DecodeMapFile(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kMinFileBytes) throw MapFormatError("file shorter than 10 bytes");
  if (bytes[0] != kSignature) throw MapFormatError("first byte is not the signature 0x4D");
  MapImage map;
  map.width = map_format::Int16At(bytes.data(), map_format::kWidthAt);
  map.height = map_format::Int16At(bytes.data(), map_format::kHeightAt);
  if (map.width < 0 || map.height < 0) throw MapFormatError("negative width or height");
  std::size_t pos = map_format::kNameAt;
  // Takes at most 127 bytes, one over the limit, so that the test below can tell a name of 126
  // bytes and its end mark from a name that is too long.
  while (pos < bytes.size() && bytes[pos] != kNameEnd && map.author.size() <= kMaxNameBytes)
    map.author += static_cast<char>(bytes[pos++]);
  if (pos >= bytes.size() || bytes[pos] != kNameEnd || map.author.size() > kMaxNameBytes)
    throw MapFormatError("no name terminator among the first 127 name bytes");
  ++pos;
  const std::size_t cells = CellCount(map);
  // pos is at most bytes.size() here, so the subtraction cannot wrap. Bytes after the last tile
  // are ignored, which lets the padding from EncodeMapFile through. LoadMap accepts a file that
  // ends early and leaves the other cells 0; here it is refused.
  if (bytes.size() - pos < cells) throw MapFormatError("file ends before the last tile");
  map.tiles.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                   bytes.begin() + static_cast<std::ptrdiff_t>(pos + cells));
  return map;
}

std::string FormatMapText(const MapImage& map) {
  CheckPackable(map);
  bool chars = true;
  for (const std::uint8_t t : map.tiles) chars = chars && t <= 9;
  std::ostringstream out;
  out << "author " << QuoteAuthor(map.author) << "\n";
  out << "size " << map.width << " " << map.height << "\n";
  out << "tiles " << (chars ? "chars" : "numbers") << "\n";
  for (int row = 1; row <= map.height; ++row) {
    for (int col = 1; col <= map.width; ++col) {
      if (chars) {
        out << TileChar(map.tile(col, row));
      } else {
        if (col > 1) out << ' ';
        out << static_cast<int>(map.tile(col, row));
      }
    }
    out << "\n";
  }
  return out.str();
}

namespace {

// The author and size lines (and comments) up to the "tiles" line; returns
// that line's index.
std::size_t ReadHeader(const std::vector<std::string_view>& lines, MapImage& map) {
  bool have_author = false, have_size = false;
  std::size_t i = 0;
  for (; i < lines.size(); ++i) {
    const int line_no = static_cast<int>(i) + 1;
    const std::string_view line = lines[i];
    // Skipped in the header only: among the tile rows a blank line counts as a row and a ';' line
    // as tile text.
    if (line.empty() || line.front() == ';') continue;
    if (line.starts_with("author ")) {
      map.author = UnquoteAuthor(line.substr(7), line_no);
      have_author = true;
    } else if (line.starts_with("size ")) {
      const auto parts = SplitBlanks(line.substr(5));
      if (parts.size() != 2) LineError(line_no, "size must be two numbers 0..32767");
      map.width = ParseSize(parts[0], line_no);
      map.height = ParseSize(parts[1], line_no);
      have_size = true;
    } else if (line == "tiles chars" || line == "tiles numbers") {
      break;
    } else {
      LineError(line_no, "expected author, size or tiles");
    }
  }
  if (!have_author || !have_size || i == lines.size())
    throw MapFormatError("a map needs author, size and tiles lines, in that order");
  return i;
}

// The tile codes of one row, drawn as characters or written as numbers.
std::vector<int> RowCodes(std::string_view line, bool chars, int line_no) {
  std::vector<int> codes;
  if (chars) {
    for (const char c : line) {
      const int code = CharTile(c);
      if (code < 0) LineError(line_no, std::string("unknown tile character '") + c + "'");
      codes.push_back(code);
    }
    return codes;
  }
  for (const std::string_view token : SplitBlanks(line)) {
    int code = -1;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), code);
    // The code is parsed as int, so 256 is refused here instead of wrapping to 0 when ParseMapText
    // narrows it to a byte.
    if (ec != std::errc() || end != token.data() + token.size() || code < 0 || code > 255)
      LineError(line_no, "tile codes are numbers 0..255");
    codes.push_back(code);
  }
  return codes;
}

}  // namespace

MapImage ParseMapText(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  MapImage map;
  const std::size_t i = ReadHeader(lines, map);
  const bool chars = lines[i] == "tiles chars";
  map.tiles.assign(CellCount(map), 0);
  for (int row = 1; row <= map.height; ++row) {
    const std::size_t at = i + static_cast<std::size_t>(row);
    const int line_no = static_cast<int>(at) + 1;
    if (at >= lines.size()) LineError(line_no, "missing tile row " + std::to_string(row));
    const std::vector<int> codes = RowCodes(lines[at], chars, line_no);
    if (codes.size() != static_cast<std::size_t>(map.width))
      LineError(line_no, "row " + std::to_string(row) + " has " + std::to_string(codes.size()) + " cells, not " +
                             std::to_string(map.width));
    for (int col = 1; col <= map.width; ++col)
      map.tile(col, row) = static_cast<std::uint8_t>(codes[static_cast<std::size_t>(col - 1)]);
  }
  // Starts just past the last row: with the tiles line at index 2 and height 5, that is index 8.
  // Empty lines are accepted there, comments are not.
  for (std::size_t rest = i + static_cast<std::size_t>(map.height) + 1; rest < lines.size(); ++rest)
    if (!lines[rest].empty()) LineError(static_cast<int>(rest) + 1, "text after the last tile row");
  // The author still needs its limits checked: an escape such as \x80 gets through UnquoteAuthor
  // and is refused only here, as is a name over 126 bytes.
  CheckPackable(map);
  return map;
}

}  // namespace vorlent
