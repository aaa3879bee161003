// The checked output's POSIX sides: links and permission bits kept, and
// the signals that end the program mid-write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/cli/output.h"
#include "app/cli/output_cleanup.h"
#include "tests/app/cli/output_files.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

using testing::Names;
using testing::ReadWhole;
using testing::TempDir;
using testing::WriteText;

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
