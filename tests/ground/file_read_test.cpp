/*
 * Checks the file readers against real files in a temporary folder. RegularFile opens a path or
 * throws FileReadError, whose number and text the tests inspect. ReadFileAtMost returns a whole
 * file within a byte limit, and LineReader draws lines from an open RegularFile until Next returns
 * false.
 */
#include "ground/file_read.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/special_files.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

using testing::NamedPipe;
using testing::TempDir;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Paths that are no regular file are refused by the open itself, which
// never waits: a FIFO without a writer would block a plain open for ever.
TEST(RegularFile, RefusesEverythingButARegularFile) {
  TempDir dir;
  const NamedPipe pipe(dir.path());
  ASSERT_TRUE(pipe.made());
  const struct {
    // A std::string because the last case holds a NUL: length 3 keeps all of it, where a C string
    // would end after the "a".
    std::string path;
    // 0 where the path is refused for its kind without an errno value, as for the pipe and the
    // device.
    int number;
    const char* says;
  } cases[] = {
      {pipe.path(), 0, NamedPipe::kind()},        {testing::CharacterDevice(), 0, "character device"},
      {dir.path().string(), EISDIR, "directory"}, {(dir.path() / "missing").string(), ENOENT, "No such file"},
      {std::string("a\0b", 3), EINVAL, "NUL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      RegularFile file(c.path);
      ADD_FAILURE() << "opened";
    } catch (const FileReadError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(ReadFileAtMost, JudgesTheSizeBeforeReading) {
  TempDir dir;
  // The file has 5 bytes: a limit of 5 passes, and a limit of 4 throws instead of returning
  // "hell".
  const std::string path = dir.Write("f", Bytes("hello"));
  EXPECT_EQ(ReadFileAtMost(path, 5), "hello");
  EXPECT_THROW(ReadFileAtMost(path, 4), FileReadError);
  // A sparse file of 4 GB is refused without a byte read.
  const std::string sparse = dir.Write("sparse", {});
  // The cast comes before the shift because 4 << 30 does not fit a 32-bit int.
  ASSERT_EQ(testing::MakeSparse(sparse, std::uintmax_t{4} << 30), "");
  EXPECT_THROW(ReadFileAtMost(sparse, 1 << 20), FileReadError);
}

TEST(LineReader, SplitsAtLineBreaksAndBoundsEachLine) {
  TempDir dir;
  const struct {
    std::string text;
    // Line breaks separate lines, so a final one leaves an empty last line and an empty file gives
    // one empty line. A '\r' stays in its line.
    std::vector<std::string> lines;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\n", {"a", ""}},
      {"a\r\nbb\n\nc", {"a\r", "bb", "", "c"}},
  };
  for (const auto& c : cases) {
    RegularFile file(dir.Write("lines", Bytes(c.text)));
    LineReader reader(file, 8);
    std::vector<std::string> got;
    std::string line;
    while (reader.Next(line)) got.push_back(line);
    EXPECT_EQ(got, c.lines) << c.text;
  }
  RegularFile file(dir.Write("long", Bytes("short\n123456789\n")));
  LineReader reader(file, 8);
  std::string line;
  ASSERT_TRUE(reader.Next(line));
  try {
    reader.Next(line);
    ADD_FAILURE() << "a line of 9 bytes passed a limit of 8";
  } catch (const FileReadError& e) {
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vorlent
