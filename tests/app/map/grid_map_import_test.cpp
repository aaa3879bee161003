/*
 * Checks how a grid map text, four header lines and then rows of characters, becomes a MapImage.
 * ImportGridMap takes the whole text; GridMapReader takes it in pieces through Feed and gives its
 * result from Finish. Both end in a GridImport, whose map is empty when the text is refused and
 * whose refusal then tells line, column and reason. The tests cover the tile table, the optional
 * ring of walls, the size limits and the refusals, then carry imported maps on through
 * EncodeMapFile and DecodeMapFile.
 */
#include "app/map/grid_map_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

std::string Grid(int height, int width, const std::string& rows) {
  return "type octile\nheight " + std::to_string(height) + "\nwidth " + std::to_string(width) + "\nmap\n" + rows;
}

// A refusal is reported with its text and an empty image is returned, so the caller's own checks
// fail next instead of an empty optional being read.
MapImage Imported(const std::string& text, const GridImportOptions& options = {}) {
  const GridImport result = ImportGridMap(text, options);
  EXPECT_TRUE(result.map.has_value()) << FormatRefusal(result.refusal);
  return result.map.value_or(MapImage{});
}

TEST(GridMapImport, EachMapCharacterBecomesItsTile) {
  const struct {
    char c;
    std::uint8_t tile;
  } cases[] = {{'.', 0}, {'G', 0}, {'S', 0}, {'T', 3}, {'W', 3}, {'@', 4}, {'O', 4}};
  for (const auto& c : cases) {
    const MapImage map = Imported(Grid(1, 1, std::string(1, c.c) + "\n"));
    EXPECT_EQ(map.tiles, std::vector<std::uint8_t>{c.tile}) << c.c;
  }
}

TEST(GridMapImport, EveryOtherByteIsRefusedAtItsColumn) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // Skips the seven known characters and the line feed, which would end the row early and give
    // another refusal. The view stops before the literal's closing NUL, so byte 0 is tested as
    // well.
    if (std::string_view(".GSTW@O\n").find(c) != std::string_view::npos) continue;
    const GridImport result = ImportGridMap(Grid(2, 3, std::string("...\n.") + c + ".\n"), {});
    ASSERT_FALSE(result.map) << b;
    EXPECT_EQ(result.refusal.line, 6) << b;
    EXPECT_EQ(result.refusal.column, 2) << b;
    EXPECT_NE(result.refusal.reason.find("unknown map character"), std::string::npos) << result.refusal.reason;
  }
}

TEST(GridMapImport, RowsOfTheTextAreStoredColumnByColumn) {
  // The columns of the text, read top to bottom, are ". W", "T G" and "@ O", hence 0,3, 3,0 and
  // 4,4. A reader that stored row by row would give 0,3,4,3,0,4.
  const MapImage map = Imported(Grid(2, 3, ".T@\nWGO\n"));
  EXPECT_EQ(map.width, 3);
  EXPECT_EQ(map.height, 2);
  EXPECT_EQ(map.author, "Moving AI Lab benchmark");
  EXPECT_EQ(map.tiles, (std::vector<std::uint8_t>{0, 3, 3, 0, 4, 4}));
}

TEST(GridMapImport, RingAddsHardWallsAllAround) {
  GridImportOptions options;
  options.ring = true;
  options.author = "me";
  // The ring adds one cell on each side, so 2 x 1 becomes 4 x 3 and the source's first cell moves
  // from 1,1 to 2,2.
  const MapImage map = Imported(Grid(1, 2, ".T\n"), options);
  ASSERT_EQ(map.width, 4);
  ASSERT_EQ(map.height, 3);
  EXPECT_EQ(map.author, "me");
  for (int col = 1; col <= 4; ++col) {
    for (int row = 1; row <= 3; ++row) {
      // tile() counts columns and rows from 1. The source cells are columns 2 and 3 of row 2; the
      // ten cells around them must be hard walls.
      const bool inside = col >= 2 && col <= 3 && row == 2;
      if (!inside) {
        EXPECT_EQ(map.tile(col, row), 4) << col << "," << row;
      }
    }
  }
  EXPECT_EQ(map.tile(2, 2), 0);
  EXPECT_EQ(map.tile(3, 2), 3);
}

TEST(GridMapImport, AcceptsCrLfNoFinalLineEndAndBlankLinesAfterTheRows) {
  const std::vector<std::uint8_t> expected{0, 3, 4, 0};
  for (const std::string& text :
       {Grid(2, 2, ".@\nT.\n"), std::string("type octile\r\nheight 2\r\nwidth 2\r\nmap\r\n.@\r\nT.\r\n"),
        Grid(2, 2, ".@\nT."), Grid(2, 2, ".@\nT.\n\n  \n")}) {
    EXPECT_EQ(Imported(text).tiles, expected) << text;
  }
}

TEST(GridMapImport, RefusalsNameLineAndColumn) {
  const struct {
    std::string text;
    bool ring;
    int line;
    // Column 0 means the refusal has no column, as when the text ends before a line; the line is
    // then the one that should have come next. A missing value is placed just past its word:
    // "height" alone gives column 7. A short row is placed at its first missing character: ".."
    // with width 3 gives column 3.
    int column;
    // A part of the reason, found anywhere in it. With the ring the upper limit in the message
    // falls from 32767 to 32765, because the ring adds 2 to each size.
    const char* reason;
  } cases[] = {
      {"", false, 1, 0, "ends before the header line \"type ...\""},
      {"height 1\nwidth 1\nmap\n.\n", false, 1, 1, "\"type ...\" expected here, found \"height\""},
      {"type\nheight 1\nwidth 1\nmap\n.\n", false, 1, 5, "type must be one word"},
      {"type octile\nwidth 1\nheight 1\nmap\n.\n", false, 2, 1, "\"height ...\" expected here, found \"width\""},
      {"type octile\nheight 1\nmap\n.\n", false, 3, 1, "\"width ...\" expected here, found \"map\""},
      {"type octile\nheight 1\nwidth 1\n.\n", false, 4, 1, "\"map\" expected here, found \".\""},
      {"type octile\nheight 1\nwidth 1\n", false, 4, 0, "ends before the header line \"map\""},
      {"type octile\nheight 1\nwidth 1\nmap 2\n.\n", false, 4, 5, "nothing may follow"},
      {"type octile\nheight x1\nwidth 1\nmap\n.\n", false, 2, 8, "height must be a whole number 1..32767"},
      {"type octile\nheight -1\nwidth 1\nmap\n.\n", false, 2, 8, "whole number"},
      {"type octile\nheight\nwidth 1\nmap\n.\n", false, 2, 7, "whole number"},
      {"type octile\nheight 32768\nwidth 1\nmap\n", false, 2, 8, "height 32768 is above 1..32767"},
      {"type octile\nheight 99999999999\nwidth 1\nmap\n", false, 2, 8, "is above 1..32767"},
      {"type octile\nheight 1\nwidth 32766\nmap\n", true, 3, 7, "width 32766 is above 1..32765 (with the ring)"},
      // A map of no row or no column would import as a map nothing can run on.
      {"type octile\nheight 0\nwidth 3\nmap\n", false, 2, 8, "height 0 leaves the map empty: it must be 1..32767"},
      {"type octile\nheight 2\nwidth 0\nmap\n\n\n", false, 3, 7, "width 0 leaves the map empty"},
      {"type octile\nheight 00\nwidth 3\nmap\n", true, 2, 8, "height 0 leaves the map empty: it must be 1..32765"},
      {Grid(2, 3, "...\n....\n"), false, 6, 4, "row 2 is longer than the width 3"},
      {Grid(2, 3, "..\n...\n"), false, 5, 3, "row 1 has 2 characters, the width is 3"},
      {Grid(2, 3, "...\n\n"), false, 6, 1, "row 2 has 0 characters"},
      {Grid(2, 3, "...\n"), false, 6, 0, "row 2 of 2 is missing"},
      // Refused before any tile is stored: no gigabyte for a one-line text.
      {Grid(32767, 32767, ".\n"), false, 5, 2, "row 1 has 1 characters, the width is 32767"},
      {Grid(1, 3, "...\n...\n"), false, 6, 1, "a row beyond the height 1"},
      {Grid(1, 3, ".\t.\n"), false, 5, 2, "unknown map character \\x09"},
      {Grid(1, 3, ".. \n"), false, 5, 3, "unknown map character \\x20"},
  };
  for (const auto& c : cases) {
    GridImportOptions options;
    options.ring = c.ring;
    const GridImport result = ImportGridMap(c.text, options);
    ASSERT_FALSE(result.map) << c.text;
    EXPECT_EQ(result.refusal.line, c.line) << c.text << "\n" << result.refusal.reason;
    EXPECT_EQ(result.refusal.column, c.column) << c.text << "\n" << result.refusal.reason;
    EXPECT_NE(result.refusal.reason.find(c.reason), std::string::npos) << result.refusal.reason;
  }
}

TEST(GridMapImport, SizesUpToTheFormatsLimitPass) {
  GridImportOptions ring;
  ring.ring = true;
  // 32765 + 2 reaches the limit of 32767 exactly; one column more with the ring is refused in the
  // table above.
  const MapImage wide = Imported(Grid(1, 32765, std::string(32765, '.') + "\n"), ring);
  EXPECT_EQ(wide.width, 32767);
  EXPECT_EQ(wide.height, 3);
  // The single row has no line end, so the end of the text must complete a row of full width.
  EXPECT_EQ(Imported(Grid(1, 32767, std::string(32767, 'T'))).width, 32767);
  std::string tall;
  for (int row = 0; row < 32767; ++row) tall += ".\n";
  EXPECT_EQ(Imported(Grid(32767, 1, tall)).height, 32767);
}

// The reader judges the text as it comes: cut anywhere, even between the
// '\r' and the '\n' of a line end, it reaches the same map or refusal.
TEST(GridMapImport, PiecesOfAnySizeGiveTheSameResult) {
  // Besides texts that import, the list has some that are refused midway, that stop right after a
  // '\r', and that stop inside a header word, where a reader fed in pieces must remember what it
  // has seen so far.
  const std::string texts[] = {
      "type octile\r\nheight 2\r\nwidth 3\r\nmap\r\n.T@\r\nWGO\r\n\r\n \t\r\n",
      Grid(2, 3, ".T@\nWG\rO\n"),
      Grid(2, 3, ".T@\nWGO\n.\n"),
      Grid(2, 3, ".T@\r"),
      Grid(1, 1, ".\r"),
      "type octile\nheight 1\nwid",
  };
  for (const std::string& text : texts) {
    const GridImport whole = ImportGridMap(text, {});
    // Pieces of 1 byte cut between every '\r' and '\n'; 2 and 3 shift the cuts to other places.
    // substr shortens the last piece by itself.
    for (std::size_t size = 1; size <= 3; ++size) {
      GridMapReader reader({});
      // Feed's result is ignored on purpose of the check: pieces still arrive after a refusal, and
      // Finish must report the first one unchanged.
      for (std::size_t at = 0; at < text.size(); at += size) reader.Feed(std::string_view(text).substr(at, size));
      const GridImport pieces = reader.Finish();
      ASSERT_EQ(pieces.map.has_value(), whole.map.has_value()) << text;
      if (whole.map) {
        EXPECT_EQ(pieces.map->tiles, whole.map->tiles) << text;
      } else {
        EXPECT_EQ(FormatRefusal(pieces.refusal), FormatRefusal(whole.refusal)) << text;
      }
    }
  }
  // A '\r' counts as part of a line end when '\n' follows. Inside a row it is an unknown
  // character, and at the very end of the text it is one character too many for the row.
  EXPECT_EQ(FormatRefusal(ImportGridMap(texts[1], {}).refusal), "line 6, column 3: unknown map character \\x0D");
  EXPECT_EQ(FormatRefusal(ImportGridMap(texts[3], {}).refusal), "line 5, column 4: row 1 is longer than the width 3");
}

// Blank lines after the rows are judged and dropped, never kept; a header
// line has a bound of its own.
TEST(GridMapImport, WhatIsNotKeptCostsNothing) {
  GridMapReader reader({});
  reader.Feed(Grid(1, 1, ".\n"));
  const std::string blanks(1 << 20, '\n');
  // 64 pieces of 1 MiB make 64 MiB of line ends after a map of one tile. Feed must go on returning
  // true, and the map must still come out of Finish.
  for (int k = 0; k < 64; ++k) ASSERT_TRUE(reader.Feed(blanks));
  EXPECT_TRUE(reader.Finish().map.has_value());
  const GridImport long_type = ImportGridMap("type " + std::string(GridMapReader::kMaxHeaderLine, 'x') + "\n", {});
  ASSERT_FALSE(long_type.map);
  EXPECT_EQ(long_type.refusal.line, 1);
  EXPECT_EQ(long_type.refusal.column, static_cast<int>(GridMapReader::kMaxHeaderLine) + 1);
}

TEST(GridMapImport, RefusalTextShowsTheColumnOnlyWhenThereIsOne) {
  EXPECT_EQ(FormatRefusal({6, 2, "why"}), "line 6, column 2: why");
  EXPECT_EQ(FormatRefusal({6, 0, "why"}), "line 6: why");
}

TEST(GridMapImport, PackedImportLoadsBackUnchanged) {
  // Width and height differ, so a mix-up of the two in the file's header would show.
  const MapImage map = Imported(Grid(3, 2, ".T\nW@\nGO\n"));
  const MapImage back = DecodeMapFile(EncodeMapFile(map));
  EXPECT_EQ(back.author, map.author);
  EXPECT_EQ(back.width, map.width);
  EXPECT_EQ(back.height, map.height);
  EXPECT_EQ(back.tiles, map.tiles);
}

// The two real maps beside this repository, imported without the ring, give
// exactly the binary files converted beside them.
TEST(GridMapImport, RealMapsMatchTheirBinaryFormByteForByte) {
  const std::filesystem::path dir = VORLENT_REAL_MAPS_DIR;
  // The folder is a path set at build time. Where it does not exist the test is skipped rather
  // than failed.
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << dir << " is not there";
  for (const char* name : {"den201d-small", "den407-crop"}) {
    const std::string text = testing::ReadWhole((dir / (std::string(name) + ".txt")).string());
    const std::string binary = testing::ReadWhole((dir / (std::string(name) + ".map")).string());
    // Stops here on an empty source, which would otherwise show up as a confusing import refusal.
    ASSERT_FALSE(text.empty()) << name;
    const std::vector<std::uint8_t> bytes = EncodeMapFile(Imported(text));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), binary) << name;
  }
}

}  // namespace
}  // namespace vorlent
