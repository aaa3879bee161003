/*
 * Checks the two written forms of a map against each other. ParseMapText and FormatMapText go
 * between the text form and a MapImage, EncodeMapFile and DecodeMapFile between a MapImage and the
 * binary file. The tests cover round trips, the order of tiles, padding and the errors for
 * malformed text, and end by packing the shipped default map from its source.
 */
#include "app/map/map_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/test_env.h"

namespace vorlent {
namespace {

MapImage AllCodes() {
  MapImage map;
  // The length 12 is the full author text. The blank before "end" closes the \x81 escape, since
  // 'e' is a hex digit. 0x80 is left out because it ends the author in the binary file.
  map.author = std::string("q\"\\\x01\x7F\xFF\xC0\x81 end", 12);
  map.width = 16;
  map.height = 16;
  // 16 x 16 gives room for each tile code 0..255 exactly once.
  for (int k = 0; k < 256; ++k) map.tiles.push_back(static_cast<std::uint8_t>(k));
  return map;
}

TEST(MapText, EveryTileCodeAndAuthorByteRoundTrips) {
  const MapImage map = AllCodes();
  const std::string text = FormatMapText(map);
  // Not every code has a character of its own, so this map must be written in the numbers form.
  EXPECT_NE(text.find("tiles numbers"), std::string::npos);
  const MapImage back = ParseMapText(text);
  EXPECT_EQ(back.author, map.author);
  EXPECT_EQ(back.tiles, map.tiles);
  const std::vector<std::uint8_t> bytes = EncodeMapFile(map);
  EXPECT_EQ(DecodeMapFile(bytes).tiles, map.tiles);
  EXPECT_EQ(EncodeMapFile(DecodeMapFile(bytes)), bytes);
}

TEST(MapText, CharsFormReadsRowsAndStoresColumns) {
  const MapImage map = ParseMapText("; comment\nauthor \"ab\"\nsize 3 2\ntiles chars\n#.7\n#5@\n");
  // '#' is 3, '.' is 0, '@' is 4 and a digit is itself. The columns "##", ".5" and "7@" give 3,3,
  // 0,5 and 7,4.
  EXPECT_EQ(map.tiles, (std::vector<std::uint8_t>{3, 3, 0, 5, 7, 4}));
  EXPECT_EQ(FormatMapText(map), "author \"ab\"\nsize 3 2\ntiles chars\n#.7\n#5@\n");
  // The 14-byte example of the file format, without padding.
  EXPECT_EQ(EncodeMapFile(ParseMapText("author \"ab\"\nsize 3 2\ntiles chars\n#.7\n#53\n")),
            (std::vector<std::uint8_t>{0x4D, 3, 0, 2, 0, 'a', 'b', 0x80, 3, 3, 0, 5, 7, 3}));
}

TEST(MapText, SmallMapsArePaddedToTheLoadersMinimum) {
  // Five header bytes, no author, 0x80 and one tile make 7 bytes; three zeros fill them up to 10.
  const auto bytes = EncodeMapFile(ParseMapText("author \"\"\nsize 1 1\ntiles chars\n#\n"));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x4D, 1, 0, 1, 0, 0x80, 3, 0, 0, 0}));
}

TEST(MapText, MalformedTextNamesTheLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"author \"a\"\nsize 2 1\ntiles chars\n#\n", "line 4"},
      {"author \"a\"\nsize 2 1\ntiles chars\n#?\n", "unknown tile character"},
      {"author \"a\"\nsize 1 1\ntiles numbers\n256\n", "0..255"},
      {"author a\nsize 1 1\ntiles chars\n#\n", "quoted"},
      {"author \"a\"\nsize -1 1\ntiles chars\n", "size"},
      {"author \"a\"\nsize 1 2\ntiles chars\n#\n", "row 2"},
      {"size 1 1\ntiles chars\n#\n", "author, size and tiles"},
      {"author \"a\\x8\"\nsize 1 1\ntiles chars\n#\n", "escape"},
      {"author \"\\x80\"\nsize 1 1\ntiles chars\n#\n", "0x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseMapText(c.text);
      // Reached when the parser does not throw, so a malformed text that is accepted fails the
      // test.
      ADD_FAILURE() << "accepted";
    } catch (const MapFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(DefaultMap, ShippedBinaryIsThePackedSource) {
  const std::string root = testing::SourceDir();
  ASSERT_FALSE(root.empty());
  // Both files are opened in binary mode, so no line end or byte is translated before the
  // comparison.
  std::ifstream text_in(root + "/maps/death.txt", std::ios::binary);
  std::ifstream bin_in(root + "/maps/death.map", std::ios::binary);
  ASSERT_TRUE(text_in && bin_in);
  const std::string text((std::istreambuf_iterator<char>(text_in)), std::istreambuf_iterator<char>());
  const std::vector<std::uint8_t> shipped((std::istreambuf_iterator<char>(bin_in)), std::istreambuf_iterator<char>());
  const MapImage map = ParseMapText(text);
  EXPECT_EQ(EncodeMapFile(map), shipped);
  ASSERT_EQ(map.width, 20);
  ASSERT_EQ(map.height, 15);
  // The last column and row must be walls, or route tracing reads off the grid.
  for (int col = 1; col <= 20; ++col) EXPECT_TRUE(map.tile(col, 15) >= 3 && map.tile(col, 15) <= 7);
  for (int row = 1; row <= 15; ++row) EXPECT_TRUE(map.tile(20, row) >= 3 && map.tile(20, row) <= 7);
  EXPECT_EQ(map.tile(2, 2), 0) << "the route target is open floor";
}

}  // namespace
}  // namespace vorlent
