/*
 * Checks how the program finds its data, from its own folder to the default map. AppPathOf ends a
 * folder in a separator, DefaultMapPath builds on that, and DataFolderOf picks between two folders
 * by looking for the map on disk.
 */
#include "app/cli/app_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/test_run.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

TEST(AppPath, AppendsOneSeparatorUnlessTheFolderEndsInOne) {
  const struct {
    const char* folder;
    const char* app_path;
    const char* map_path;
  } cases[] = {
      {"/", "/", "/maps/death.map"},
      {"/opt/bench", "/opt/bench/", "/opt/bench/maps/death.map"},
      {"/opt/bench/", "/opt/bench/", "/opt/bench/maps/death.map"},
      {"/opt/bench//", "/opt/bench//", "/opt/bench//maps/death.map"},  // only the last character counts
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppPathOf(c.folder), c.app_path) << c.folder;
    EXPECT_EQ(DefaultMapPath(AppPathOf(c.folder)), c.map_path) << c.folder;
  }
}

// The data beside the program wins (the build tree); else the installed
// folder; else the program's own, whose missing map the loader then names.
TEST(DataFolder, BesideTheProgramThenInstalledThenBeside) {
  const testing::TempDir dir;
  const std::filesystem::path bin = dir.path() / "bin", share = dir.path() / "share" / "ai_test";
  // One letter is enough content: the choice depends on the map being there as a file, not on
  // whether it would load.
  const auto put_map = [](const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "maps");
    std::ofstream(folder / "maps" / "death.map") << "x";
  };
  // bin has to exist even while empty, because a path through bin/.. does not resolve on POSIX
  // systems without it.
  std::filesystem::create_directories(bin);
  EXPECT_EQ(DataFolderOf(bin.string(), "../share/ai_test"), bin.string() + "/") << "neither";
  put_map(share);
  // Compared as text: the .. stays in the result and is not resolved.
  EXPECT_EQ(DataFolderOf(bin.string(), "../share/ai_test"), bin.string() + "/../share/ai_test/") << "installed";
  EXPECT_EQ(DataFolderOf(bin.string() + "/", "../share/ai_test/"), bin.string() + "/../share/ai_test/");
  put_map(bin);
  EXPECT_EQ(DataFolderOf(bin.string(), "../share/ai_test"), bin.string() + "/") << "beside";
  // A folder named maps/death.map is no map.
  std::filesystem::remove(bin / "maps" / "death.map");
  // The file had to go first, as a folder cannot be created over it. The installed map is still
  // there and wins again.
  std::filesystem::create_directory(bin / "maps" / "death.map");
  EXPECT_EQ(DataFolderOf(bin.string(), "../share/ai_test"), bin.string() + "/../share/ai_test/");
}

TEST(AppPath, IsTheFolderOfTheRunningProgram) {
  const std::string folder = AppPath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::path(folder).is_absolute()) << folder;
  // The name is appended directly, which relies on the separator checked above.
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + VORLENT_TEST_PROGRAM)) << folder;
}

}  // namespace
}  // namespace vorlent
