/*
 * Runs LoadMap on map files built byte by byte and checks what it leaves behind. Each load is
 * judged by its return value, the sizes and grid in World, and the message boxes and yields that
 * FakePlatform counted. A table covers the format's limits, and separate tests cover reloading
 * over an earlier map and paths that cannot be opened. Sizes are stored before the name is read,
 * so a failed load can still change them.
 */
#include "world/map_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/fake_platform.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_dir.h"
#include "tests/world/map_bytes.h"

namespace vorlent {
namespace {

using testing::FakePlatform;
using testing::MapBytes;
using testing::TempDir;

// The rows in LoadCases fill these fields by position, so their order matters.
struct LoadCase {
  const char* label;
  std::vector<std::uint8_t> bytes;
  bool loads;
  int yields;                       // one per name byte read, one per tile byte read
  i16 width, height;                // MapWidth, MapHeight after the load
  std::vector<std::uint8_t> tiles;  // expected cells, column by column (loaded cases)
};

std::vector<LoadCase> LoadCases() {
  std::vector<LoadCase> cases;
  // One signature byte, two sizes of two bytes with the low byte first, the name with its end byte
  // 0x80, then 3 * 2 tiles.
  cases.push_back(
      {"14-byte example", {0x4D, 3, 0, 2, 0, 'a', 'b', 0x80, 3, 3, 0, 5, 7, 3}, true, 3 + 6, 3, 2, {3, 3, 0, 5, 7, 3}});
  // 1 + 4 + 1 + 3 = 9 bytes is refused before the sizes are stored; the next case adds one byte
  // and loads. Short fixtures elsewhere carry spare tiles to reach ten bytes.
  cases.push_back({"1x3 empty name, 9 bytes", MapBytes(1, 3, "", {1, 2, 3}), false, 0, 0, 0, {}});
  cases.push_back({"1x3 plus one byte", MapBytes(1, 3, "", {1, 2, 3, 9}), true, 1 + 3, 1, 3, {1, 2, 3}});
  // The name's end byte counts as a read: 126 letters take 127 reads, while 127 letters use up 128
  // and fail.
  cases.push_back({"name of 126 bytes", MapBytes(1, 1, std::string(126, 'n'), {7}), true, 127 + 1, 1, 1, {7}});
  cases.push_back({"name of 127 bytes", MapBytes(1, 1, std::string(127, 'n'), {7}), false, 128, 1, 1, {}});
  // The reads go on to 128 although only six bytes follow the sizes.
  cases.push_back(
      {"file ends inside the name", {0x4D, 1, 0, 1, 0, 'a', 'b', 'c', 'd', 'e', 'f'}, false, 128, 1, 1, {}});
  cases.push_back({"lower-case signature", {0x6D, 1, 0, 1, 0, 0x80, 5, 0, 0, 0}, false, 0, 0, 0, {}});
  cases.push_back({"W = 0", MapBytes(0, 5, "", {1, 2, 3, 4}), true, 1, 0, 5, {}});
  // The sizes are stored and the name is read before the negative width fails.
  cases.push_back({"W = -1", MapBytes(-1, 2, "", {1, 2, 3, 4}), false, 1, -1, 2, {}});
  cases.push_back({"tiles cut in half", MapBytes(2, 3, "xy", {4, 5, 6}), true, 3 + 3, 2, 3, {4, 5, 6, 0, 0, 0}});
  cases.push_back({"bytes after the last tile", MapBytes(2, 1, "", {6, 7, 8, 9, 10}), true, 1 + 2, 2, 1, {6, 7}});
  std::vector<std::uint8_t> wide(32767, 0);
  // The period of 251 does not divide a power of two, so a block of such a size lost or repeated
  // would show: tile 256 holds 5, not 0.
  for (std::size_t k = 0; k < wide.size(); ++k) wide[k] = static_cast<std::uint8_t>(k % 251);
  cases.push_back({"32767 x 1 in full", MapBytes(32767, 1, "", wide), true, 1 + 32767, 32767, 1, wide});
  return cases;
}

TEST(LoadMap, TableOfFiles) {
  TempDir dir;
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.label);
    // A new world and platform for each case, so sizes, boxes and yields start afresh.
    World world;
    FakePlatform platform;
    const std::string path = dir.Write("case.map", c.bytes);
    const bool ok = LoadMap(world, platform, path);
    EXPECT_EQ(ok, c.loads);
    EXPECT_EQ(platform.yields, c.yields);
    EXPECT_EQ(world.MapWidth, c.width);
    EXPECT_EQ(world.MapHeight, c.height);
    if (!c.loads) {
      ASSERT_EQ(platform.boxes.size(), 1u);
      // A negative width adds a description to its box, which has a test of its own below.
      if (c.width >= 0) {
        EXPECT_EQ(platform.boxes[0], "Error ");
      }
      continue;
    }
    EXPECT_TRUE(platform.boxes.empty());
    ASSERT_TRUE(world.Map.exists());
    EXPECT_EQ(world.Map.max_col(), c.width);
    EXPECT_EQ(world.Map.max_row(), c.height);
    for (int col = 0; col <= c.width; ++col)
      for (int row = 0; row <= c.height; ++row) {
        // Row 0 and column 0 exist in the grid but not in the file, so they must read 0.
        const bool file_cell = col >= 1 && row >= 1;
        // Tiles are stored column by column: in the 3 x 2 example, cell (2, 1) is tile (2 - 1) * 2
        // + 0 = 2. For row or column 0 this index may wrap, which is harmless because file_cell is
        // tested first.
        const std::size_t k =
            static_cast<std::size_t>(col - 1) * static_cast<std::size_t>(c.height) + static_cast<std::size_t>(row - 1);
        const int expected = file_cell && k < c.tiles.size() ? c.tiles[k] : 0;
        ASSERT_EQ(world.Map.Get(col, row), expected) << "cell " << col << "," << row;
      }
  }
}

TEST(LoadMap, NegativeWidthReportsTheIndexError) {
  TempDir dir;
  World world;
  FakePlatform platform;
  EXPECT_FALSE(LoadMap(world, platform, dir.Write("w.map", MapBytes(-1, 2, "", {0, 0, 0, 0}))));
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0], "Error Index out of range");
  EXPECT_EQ(world.MapWidth, -1);
}

TEST(LoadMap, FailedNameLeavesThePreviousMapWithTheNewSizes) {
  TempDir dir;
  World world;
  FakePlatform platform;
  ASSERT_TRUE(LoadMap(world, platform, dir.Write("a.map", MapBytes(2, 2, "", {3, 4, 5, 6}))));
  // The name fails after the sizes are stored but before the grid is re-created, so the new sizes
  // stand beside the old cells.
  EXPECT_FALSE(LoadMap(world, platform, dir.Write("b.map", MapBytes(7, 9, std::string(127, 'z'), {}))));
  EXPECT_EQ(world.MapWidth, 7);
  EXPECT_EQ(world.MapHeight, 9);
  EXPECT_EQ(world.Map.max_col(), 2);
  EXPECT_EQ(world.Map.Get(2, 2), 6);
}

TEST(LoadMap, SecondLoadReplacesEveryCell) {
  TempDir dir;
  World world;
  FakePlatform platform;
  ASSERT_TRUE(LoadMap(world, platform, dir.Write("big.map", MapBytes(4, 4, "", std::vector<std::uint8_t>(16, 9)))));
  // Only four of the six tiles are in the file, so the last two cells show whether any 9 of the
  // first map survives.
  ASSERT_TRUE(LoadMap(world, platform, dir.Write("small.map", MapBytes(2, 3, "", {1, 0, 0, 0}))));
  EXPECT_EQ(world.Map.max_col(), 2);
  EXPECT_EQ(world.Map.max_row(), 3);
  EXPECT_FALSE(world.Map.InRange(3, 1));
  for (int col = 0; col <= 2; ++col)
    for (int row = 0; row <= 3; ++row) EXPECT_NE(world.Map.Get(col, row), 9) << col << "," << row;
  EXPECT_EQ(world.Map.Get(1, 1), 1);
}

TEST(LoadMap, MissingFileFailsAndCreatesNothing) {
  TempDir dir;
  World world;
  FakePlatform platform;
  const auto path = dir.path() / "absent.map";
  EXPECT_FALSE(LoadMap(world, platform, path.string()));
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0], "Error No such file or directory");
  // A missing parent folder must not be created either.
  EXPECT_FALSE(LoadMap(world, platform, (dir.path() / "no-such-dir" / "x.map").string()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-dir"));
}

TEST(LoadMap, DirectoryFailsWithItsOwnDescription) {
  TempDir dir;
  World world;
  FakePlatform platform;
  EXPECT_FALSE(LoadMap(world, platform, dir.path().string()));
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0], "Error Is a directory");
  EXPECT_EQ(platform.yields, 0);
}

TEST(LoadMap, UnreadableFileFailsWithItsOwnDescription) {
  TempDir dir;
  World world;
  FakePlatform platform;
  // The spare tiles make the file long enough, so that only its permissions can fail it.
  const std::string locked = dir.Write("locked.map", MapBytes(1, 1, "", {0, 0, 0, 0}));
  if (const std::string why = testing::MakeUnreadable(locked); !why.empty()) GTEST_SKIP() << why;
  EXPECT_FALSE(LoadMap(world, platform, locked));
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0], "Error Permission denied");
}

TEST(LoadMap, HugeDeclaredSizeInAShortFileLoadsAtOnce) {
  TempDir dir;
  World world;
  FakePlatform platform;
  // The yields follow the four tile bytes present, not the 32767 * 32767 declared, and the cells
  // without a byte stay zero.
  EXPECT_TRUE(LoadMap(world, platform, dir.Write("huge.map", MapBytes(32767, 32767, "", {5, 0, 0, 0}))));
  EXPECT_EQ(platform.yields, 1 + 4);
  EXPECT_EQ(world.Map.Get(1, 1), 5);
  EXPECT_EQ(world.Map.Get(32767, 32767), 0);
}

}  // namespace
}  // namespace vorlent
