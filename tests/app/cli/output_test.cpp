#include "app/cli/output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cli/output_cleanup.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

using testing::ReadWhole;
using testing::TempDir;

// The names in the folder, sorted.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(OutputFile, TheDestinationChangesOnlyWhenTheFileIsWhole) {
  TempDir dir;
  const auto out = dir.path() / "out.map";
  WriteText(out, "old");
  {
    Output file(out.string());
    ASSERT_TRUE(file.ok());
    file.Write("new ");
    file.Flush();
    // Mid-way the destination still holds the old file, and the new one
    // grows beside it under a hidden name.
    EXPECT_EQ(ReadWhole(out.string()), "old");
    const auto names = Names(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[0].starts_with(".out.map.") && names[0].ends_with(".tmp")) << names[0];
    file.Write("bytes");
    ASSERT_TRUE(file.Finish());
  }
  EXPECT_EQ(ReadWhole(out.string()), "new bytes");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.map"});
}

TEST(OutputFile, AnAbandonedFileLeavesNothingAndTheDestinationAsItWas) {
  TempDir dir;
  const auto kept = dir.path() / "kept.map";
  WriteText(kept, "old");
  {
    Output file(kept.string());
    file.Write("half");
  }  // a failed command never calls Finish
  {
    Output file((dir.path() / "new.map").string());
    file.Write("half");
  }
  EXPECT_EQ(ReadWhole(kept.string()), "old");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"kept.map"});
}

TEST(OutputFile, ALinkKeepsPointingAtItsReplacedTargetAndModesStay) {
  TempDir dir;
  const auto target = dir.path() / "target.map", link = dir.path() / "link.map";
  WriteText(target, "old");
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink(target, link);
  Output file(link.string());
  file.Write("new");
  ASSERT_TRUE(file.Finish());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadWhole(target.string()), "new");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(OutputFile, FailuresNameTheFileAndLeaveNoTemporaryFile) {
  TempDir dir;
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {(dir.path() / "missing" / "out.map").string(), "No such file or directory"},
      {dir.path().string(), "Is a directory"},
      {"/dev/full", "No space left on device"},
  };
  for (const auto& c : cases) {
    Output file(c.path, "the picture ");
    file.Write(std::string(70000, 'x'));
    EXPECT_FALSE(file.Finish()) << c.path;
    EXPECT_EQ(file.Failure(), "cannot write the picture " + c.path + ": " + c.says);
  }
  EXPECT_TRUE(Names(dir.path()).empty());
}

// What a child left when a signal ended it in the middle of a write: the
// signal still ends it, the temporary file is gone, the old file stays.
TEST(OutputFile, EndingSignalsRemoveTheUnfinishedFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    const auto out = dir.path() / "out.map";
    WriteText(out, "old");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      InstallOutputSignalHandling();
      Output file(out.string());
      file.Write("half");
      file.Flush();
      ::raise(signal);
      ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(ReadWhole(out.string()), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.map"}) << signal;
  }
}

}  // namespace
}  // namespace vorlent
