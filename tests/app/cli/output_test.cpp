#include "app/cli/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/output_cleanup.h"
#include "tests/app/cli/output_files.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

using testing::Names;
using testing::ReadWhole;
using testing::TempDir;
using testing::WriteText;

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
    // The names come sorted and '.' sorts before 'o', so the hidden temporary file is names[0] and
    // out.map is names[1].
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
    // Here no destination existed before, so none may appear afterwards.
    Output file((dir.path() / "new.map").string());
    file.Write("half");
  }
  EXPECT_EQ(ReadWhole(kept.string()), "old");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"kept.map"});
}

TEST(OutputFile, FailuresNameTheFileAndLeaveNoTemporaryFile) {
  TempDir dir;
  struct Case {
    std::string path;
    const char* says;
  };
  std::vector<Case> cases = {
      {(dir.path() / "missing" / "out.map").string(), "No such file or directory"},
      {dir.path().string(), "Is a directory"},
  };
  // FullDevice gives null where there is no such device, and the case is then left out.
  if (const char* full = testing::FullDevice()) cases.push_back({full, "No space left on device"});
  for (const auto& c : cases) {
    Output file(c.path, "the picture ");
    // ok() is not asked first: Write must bear a file that could not be opened, and the error has
    // to last until Finish.
    file.Write(std::string(70000, 'x'));
    EXPECT_FALSE(file.Finish()) << c.path;
    EXPECT_EQ(file.Failure(), "cannot write the picture " + c.path + ": " + c.says);
  }
  EXPECT_TRUE(Names(dir.path()).empty());
}

// The files written at once are bounded by the table an interrupt walks; one
// past it is refused for that reason, not for a name that is short enough.
TEST(OutputFile, OneFileTooManyAtOnceIsRefusedForThatReason) {
  TempDir dir;
  std::vector<std::unique_ptr<Output>> open;
  for (int k = 0; k < kMostUnfinishedFiles; ++k) {
    open.push_back(std::make_unique<Output>((dir.path() / ("f" + std::to_string(k))).string()));
    ASSERT_TRUE(open.back()->ok()) << k << ": " << open.back()->Failure();
  }
  const std::string extra = (dir.path() / "extra").string();
  {
    Output file(extra, "the expected file ");
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.Failure(), "cannot write the expected file " + extra + ": more than " +
                                  std::to_string(kMostUnfinishedFiles) + " output files are being written at once");
  }
  // A slot given back serves the next file.
  open.front().reset();
  Output file(extra);
  file.Write("x");
  EXPECT_TRUE(file.Finish()) << file.Failure();
  EXPECT_EQ(ReadWhole(extra), "x");
}

}  // namespace
}  // namespace vorlent
