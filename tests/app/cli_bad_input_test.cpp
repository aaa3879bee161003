// Hostile command lines run through the real ai_test binary: each must end
// with its documented exit status and one clear line on stderr, never a
// crash, a sanitizer report or a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/world/map_bytes.h"
#include "world/platform.h"

namespace vorlent {
namespace {

using testing::MapBytes;
using testing::ProgramResult;
using testing::RunProgram;
using testing::TempDir;

struct BadInput {
  const char* label;
  std::vector<std::string> args;  // "@" at the start of an argument stands for the fixture folder
  int exit;
  const char* says;  // a piece of the one stderr line
};

// The fixture folder: files that each row can name.
class Fixtures {
 public:
  Fixtures() {
    dir_.Write("good.map", MapBytes(3, 3, "ok", {0, 0, 0, 0, 0, 0, 0, 0, 0}));
    dir_.Write("short.map", {0x4D, 1, 0, 1, 0, 0x80, 0});
    dir_.Write("negative.map", MapBytes(-1, 2, "", {0, 0, 0, 0}));
    // 32767 x 32767 declared, four tile bytes present.
    dir_.Write("huge.map", MapBytes(32767, 32767, "", {0, 0, 0, 0}));
    dir_.Write("bad-size.txt", {'s', 'i', 'z', 'e', ' ', '4', '0', '0', '0', '0', ' ', '1', '\n'});
    std::filesystem::create_directory(dir_.path() / "dir.map");
  }
  std::string Expand(const std::string& arg) const {
    return arg.starts_with("@") ? (dir_.path() / arg.substr(1)).string() : arg;
  }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

std::string AiTest() {
  const char* path = std::getenv("VORLENT_AI_TEST");
  return path != nullptr ? path : "";
}

// Runs one row and checks status, the single stderr line, and what it says.
void ExpectRow(const Fixtures& fx, const BadInput& row) {
  SCOPED_TRACE(row.label);
  std::vector<std::string> argv{AiTest()};
  for (const std::string& a : row.args) argv.push_back(fx.Expand(a));
  const ProgramResult r = RunProgram(argv);
  ASSERT_FALSE(r.timed_out) << "hung";
  ASSERT_EQ(r.signal, 0) << "killed by signal, stderr:\n" << r.err;
  EXPECT_EQ(r.status, row.exit) << "stderr:\n" << r.err;
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "stderr is not one line:\n" << r.err;
  EXPECT_NE(r.err.find(row.says), std::string::npos) << "stderr:\n" << r.err;
}

void ExpectRows(const std::vector<BadInput>& rows) {
  if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  Fixtures fx;
  for (const BadInput& row : rows) ExpectRow(fx, row);
}

TEST(CommandLineBadInput, MapPackAndShow) {
  ExpectRows({
      {"show: missing file", {"map", "show", "@missing.map"}, kExitLoadFailed, "cannot read"},
      {"show: directory", {"map", "show", "@dir.map"}, kExitLoadFailed, "dir.map"},
      {"show: shorter than 10 bytes", {"map", "show", "@short.map"}, kExitLoadFailed, "shorter than 10 bytes"},
      {"show: negative width", {"map", "show", "@negative.map"}, kExitLoadFailed, "negative"},
      {"show: 32767 x 32767 in a short file", {"map", "show", "@huge.map"}, kExitLoadFailed, "last tile"},
      {"pack: missing source", {"map", "pack", "@missing.txt", "@out.map"}, kExitLoadFailed, "cannot read"},
      {"pack: size outside 16 bits", {"map", "pack", "@bad-size.txt", "@out.map"}, kExitLoadFailed, "0..32767"},
      {"map: no subcommand", {"map"}, kExitBadArguments, "ai_test map"},
      {"show: no file named", {"map", "show"}, kExitBadArguments, "FILE"},
      {"pack: output missing", {"map", "pack", "@bad-size.txt"}, kExitBadArguments, "OUT"},
  });
}

}  // namespace
}  // namespace vorlent
