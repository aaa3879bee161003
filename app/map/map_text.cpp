/*
 * Converts a MapImage to and from two forms: the bytes of a binary map file and a text of author,
 * size, tiles and row lines. Writing in either form first passes CheckPackable, and parsing a text
 * ends with it, so both sides agree on what a map may hold. Decoding and measuring a binary file
 * share ReadHead, which checks the sizes before any tile is touched. Text comes in through a
 * callback, one line per call, and faults are raised as MapFormatError.
 */
#include "app/map/map_text.h"

#include <charconv>

#include "app/map/hex_escape.h"
#include "app/map/text_lines.h"
#include "world/map_format.h"

namespace vorlent {

namespace {

using map_format::kMaxNameBytes;
using map_format::kMinFileBytes;
using map_format::kNameEnd;
using map_format::kSignature;

std::size_t CellCount(const MapImage& map) {
  return static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height);
}

// The sign is checked first because CellCount casts to an unsigned type, where a negative size
// would become a huge count.
void CheckPackable(const MapImage& map) {
  if (map.width < 0 || map.height < 0) throw MapFormatError("width and height must not be negative");
  if (map.author.size() > kMaxNameBytes) throw MapFormatError("author name longer than 126 bytes");
  // The name is stored without a length and ends at this byte; one inside it would cut the name
  // short and shift the tiles.
  if (map.author.find(static_cast<char>(kNameEnd)) != std::string::npos)
    throw MapFormatError("author name holds the byte 0x80");
  if (map.tiles.size() != CellCount(map)) throw MapFormatError("tile count is not width x height");
}

// Only for tiles 0..9, which WriteMapText makes sure of: 7 becomes '7', but 10 would become ':',
// which CharTile does not read.
char TileChar(std::uint8_t tile) {
  switch (tile) {
    case 0: return '.';
    case 3: return '#';
    case 4: return '@';
    default: return static_cast<char>('0' + tile);
  }
}

// Undoes TileChar and takes the plain digits too, so '#' and '3' both give 3. Anything else is -1.
int CharTile(char c) {
  if (c == '.') return 0;
  if (c == '#') return 3;
  if (c == '@') return 4;
  if (c >= '0' && c <= '9') return c - '0';
  return -1;
}

// What UnquoteAuthor reads back byte for byte: a quote or backslash gets a backslash before it,
// and a line feed becomes \x0A, so the name stays on one line.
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
  // The length test keeps a lone quote from serving as both the opening and the closing one.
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
  // A number too large for an int fails by its error code, 40000 by the comparison, and "5x"
  // because parsing stops before the token's end.
  if (ec != std::errc() || end != token.data() + token.size() || value < 0 || value > kInt16Max)
    LineError(line, "size must be two numbers 0..32767");
  return static_cast<i16>(value);
}

// Runs of spaces count as one gap, so " 5  7" gives "5" and "7". A tab is no blank here and stays
// in its token, where number parsing refuses it. The views point into `s`, which must outlive
// them.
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

// The signature, sizes and name from `bytes`, the first bytes of a file of
// `file_length` bytes; the offset of the first tile. Raises MapFormatError,
// also when the file is too short for its tiles.
std::size_t ReadHead(const std::vector<std::uint8_t>& bytes, std::uint64_t file_length, MapImage& map) {
  // `bytes` may be only the start of the file, but never longer than `file_length`; the
  // subtraction further down relies on that.
  if (file_length < kMinFileBytes || bytes.size() < kMinFileBytes) throw MapFormatError("file shorter than 10 bytes");
  if (bytes[0] != kSignature) throw MapFormatError("first byte is not the signature 0x4D");
  map.width = map_format::Int16At(bytes.data(), map_format::kWidthAt);
  map.height = map_format::Int16At(bytes.data(), map_format::kHeightAt);
  if (map.width < 0 || map.height < 0) throw MapFormatError("negative width or height");
  std::size_t pos = map_format::kNameAt;
  // Stops at the terminator, at the end of the bytes, or once 127 name bytes are taken, one more
  // than allowed. The test after the loop sorts out which it was.
  while (pos < bytes.size() && bytes[pos] != kNameEnd && map.author.size() <= kMaxNameBytes)
    map.author += static_cast<char>(bytes[pos++]);
  if (pos >= bytes.size() || bytes[pos] != kNameEnd || map.author.size() > kMaxNameBytes)
    throw MapFormatError("no name terminator among the first 127 name bytes");
  ++pos;
  // `pos` is now the first tile's offset. Comparing the remaining length with the cell count
  // avoids a sum; bytes left over after the tiles are accepted.
  if (file_length - pos < CellCount(map)) throw MapFormatError("file ends before the last tile");
  return pos;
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
  out.insert(out.end(), map.tiles.begin(), map.tiles.end());
  // Small maps are padded with zeros, since ReadHead refuses anything shorter: a 1 x 1 map without
  // an author takes 7 bytes and gets 3 more.
  if (out.size() < kMinFileBytes) out.resize(kMinFileBytes, 0);
  return out;
}

MapImage DecodeMapFile(const std::vector<std::uint8_t>& bytes) {
  MapImage map;
  const std::size_t pos = ReadHead(bytes, bytes.size(), map);
  // ReadHead has checked that all the cells lie within `bytes`, so the range cannot run past the
  // end; padding behind it is dropped.
  map.tiles.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                   bytes.begin() + static_cast<std::ptrdiff_t>(pos + CellCount(map)));
  return map;
}

// Where the last tile ends, found from the head alone, so a caller can size its buffer before
// reading the tiles. `head` has to reach past the name's terminator, or ReadHead raises.
std::uint64_t MapFileExtent(const std::vector<std::uint8_t>& head, std::uint64_t file_length) {
  MapImage map;
  return ReadHead(head, file_length, map) + CellCount(map);
}

void WriteMapText(const MapImage& map, const std::function<void(std::string_view)>& write_line) {
  // Comes before the first line goes out, so a map that cannot be written leaves no partial text,
  // and the loops below find a tile for each cell.
  CheckPackable(map);
  bool chars = true;
  // One character per cell works only up to 9; a single tile of 10 or more puts the whole map into
  // numbers.
  for (const std::uint8_t t : map.tiles) chars = chars && t <= 9;
  write_line("author " + QuoteAuthor(map.author) + "\n");
  write_line("size " + std::to_string(map.width) + " " + std::to_string(map.height) + "\n");
  write_line(std::string("tiles ") + (chars ? "chars" : "numbers") + "\n");
  std::string line;
  for (int row = 1; row <= map.height; ++row) {
    line.clear();
    for (int col = 1; col <= map.width; ++col) {
      if (chars) {
        line += TileChar(map.tile(col, row));
      } else {
        // Numbers vary in width, so they need a blank between them; characters are written without
        // one.
        if (col > 1) line += ' ';
        line += std::to_string(map.tile(col, row));
      }
    }
    line += '\n';
    write_line(line);
  }
}

std::string FormatMapText(const MapImage& map) {
  std::string out;
  WriteMapText(map, [&out](std::string_view line) { out += line; });
  return out;
}

namespace {

// The author and size lines (and comments) up to the "tiles" line, which
// is left in `line`; `line_no` counts the lines read.
void ReadHeader(const NextLine& next_line, std::string& line, int& line_no, MapImage& map) {
  bool have_author = false, have_size = false, have_tiles = false;
  while (next_line(line)) {
    ++line_no;
    // Empty lines and ';' comments are skipped only up to the tiles line. After it, each line is a
    // row, and an empty one has zero cells.
    if (line.empty() || line.front() == ';') continue;
    const std::string_view text = line;
    // `text` is a view of `line`, which the next call overwrites; what is kept is copied out
    // before that.
    if (text.starts_with("author ")) {
      map.author = UnquoteAuthor(text.substr(7), line_no);
      have_author = true;
    } else if (text.starts_with("size ")) {
      const auto parts = SplitBlanks(text.substr(5));
      if (parts.size() != 2) LineError(line_no, "size must be two numbers 0..32767");
      map.width = ParseSize(parts[0], line_no);
      map.height = ParseSize(parts[1], line_no);
      have_size = true;
    } else if (text == "tiles chars" || text == "tiles numbers") {
      have_tiles = true;
      // Leaves the loop before another line is read, so the caller still finds the tiles line in
      // `line` and the first row comes next.
      break;
    } else {
      LineError(line_no, "expected author, size or tiles");
    }
  }
  if (!have_author || !have_size || !have_tiles)
    throw MapFormatError("a map needs author, size and tiles lines, in that order");
}

// The tile codes of one row, drawn as characters or written as numbers.
std::vector<int> RowCodes(std::string_view line, bool chars, int line_no) {
  std::vector<int> codes;
  if (chars) {
    for (const char c : line) {
      const int code = CharTile(c);
      // A blank is refused as well: rows drawn as characters have no separators.
      if (code < 0) LineError(line_no, "unknown tile character '" + HexEscaped(std::string(1, c)) + "'");
      codes.push_back(code);
    }
    return codes;
  }
  for (const std::string_view token : SplitBlanks(line)) {
    int code = -1;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), code);
    if (ec != std::errc() || end != token.data() + token.size() || code < 0 || code > 255)
      LineError(line_no, "tile codes are numbers 0..255");
    codes.push_back(code);
  }
  return codes;
}

}  // namespace

MapImage ParseMapText(const NextLine& next_line) {
  MapImage map;
  std::string line;
  int line_no = 0;
  ReadHeader(next_line, line, line_no, map);
  // Has to be taken now, as the first row overwrites `line`.
  const bool chars = line == "tiles chars";
  // The rows as they come, row by row: only rows the text holds take memory.
  std::vector<std::uint8_t> rows;
  for (int row = 1; row <= map.height; ++row) {
    // The missing line was never counted, hence the + 1.
    if (!next_line(line)) LineError(line_no + 1, "missing tile row " + std::to_string(row));
    ++line_no;
    const std::vector<int> codes = RowCodes(line, chars, line_no);
    if (codes.size() != static_cast<std::size_t>(map.width))
      LineError(line_no, "row " + std::to_string(row) + " has " + std::to_string(codes.size()) + " cells, not " +
                             std::to_string(map.width));
    for (const int code : codes) rows.push_back(static_cast<std::uint8_t>(code));
  }
  while (next_line(line)) {
    ++line_no;
    // Only empty lines may follow the rows; a ';' comment is refused there.
    if (!line.empty()) LineError(line_no, "text after the last tile row");
  }
  // Only now is the declared size backed by rows that were read, so a text claiming 32767 x 32767
  // without them never gets this far.
  map.tiles.resize(CellCount(map));
  const auto width = static_cast<std::size_t>(map.width);
  for (int row = 1; row <= map.height; ++row)
    for (int col = 1; col <= map.width; ++col)
      map.tile(col, row) = rows[static_cast<std::size_t>(row - 1) * width + static_cast<std::size_t>(col - 1)];
  // The sizes and the tile count hold by now; this catches an author longer than 126 bytes or one
  // with \x80 in it, which unquoting lets through.
  CheckPackable(map);
  return map;
}

MapImage ParseMapText(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::size_t next = 0;
  // Each line is copied into the parser's own string; once all have been handed out, the answer is
  // false, as at the end of a file.
  return ParseMapText([&](std::string& line) {
    if (next == lines.size()) return false;
    line.assign(lines[next++]);
    return true;
  });
}

}  // namespace vorlent
