#include "app/cli/app_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sim/test_run.h"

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

TEST(AppPath, IsTheFolderOfTheRunningProgram) {
  const std::string folder = AppPath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::path(folder).is_absolute()) << folder;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + VORLENT_TEST_PROGRAM)) << folder;
}

}  // namespace
}  // namespace vorlent
