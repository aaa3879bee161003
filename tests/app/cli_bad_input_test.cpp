// Hostile command lines for map, trace, bench, sweep and compare: missing and
// unreadable files, directories, sizes the loader refuses, numbers outside 16
// bits in every option and malformed pairs.
#include <sys/stat.h>
#include <unistd.h>

#include "app/cli/exit_status.h"
#include "tests/app/bad_input.h"

namespace vorlent {
namespace {

using testing::AiTest;
using testing::BadInput;
using testing::ExpectRows;
using testing::Fixtures;

class CommandLineBadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  }
  Fixtures fx;
};

TEST_F(CommandLineBadInput, MapPackAndShow) {
  ExpectRows(
      fx, {
              {"show: missing file", {"map", "show", "@missing.map"}, kExitLoadFailed, "cannot read"},
              {"show: directory", {"map", "show", "@dir.map"}, kExitLoadFailed, "cannot read"},
              {"show: shorter than 10 bytes", {"map", "show", "@short.map"}, kExitLoadFailed, "shorter than 10 bytes"},
              {"show: negative width", {"map", "show", "@negative.map"}, kExitLoadFailed, "negative"},
              {"show: 32767 x 32767 in a short file", {"map", "show", "@huge.map"}, kExitLoadFailed, "last tile"},
              {"pack: missing source", {"map", "pack", "@missing.txt", "@out.map"}, kExitLoadFailed, "cannot read"},
              {"pack: source is a directory", {"map", "pack", "@dir.map", "@out.map"}, kExitLoadFailed, "cannot read"},
              {"pack: size outside 16 bits", {"map", "pack", "@bad-size.txt", "@out.map"}, kExitLoadFailed, "0..32767"},
              {"map: no subcommand", {"map"}, kExitBadArguments, "ai_test map"},
              {"show: no file named", {"map", "show"}, kExitBadArguments, "FILE"},
              {"pack: output missing", {"map", "pack", "@bad-size.txt"}, kExitBadArguments, "OUT"},
          });
}

TEST_F(CommandLineBadInput, MapImportAndSweepArguments) {
  ExpectRows(
      fx,
      {
          {"import: missing source", {"map", "import", "@missing.txt", "@out.map"}, kExitLoadFailed, "cannot read"},
          {"import: source is a directory", {"map", "import", "@dir.map", "@out.map"}, kExitLoadFailed, "cannot read"},
          {"import: not a grid map",
           {"map", "import", "@bad-size.txt", "@out.map"},
           kExitBadArguments,
           "line 1, column 1"},
          {"import: unknown option",
           {"map", "import", "@bad-size.txt", "@out.map", "--bogus"},
           kExitBadArguments,
           "--bogus"},
          {"sweep: no map named", {"sweep"}, kExitBadArguments, "MAP"},
          {"sweep: zero seconds", {"sweep", "@good.map", "--seconds", "0"}, kExitBadArguments, "--seconds"},
          {"sweep: plot size too small",
           {"sweep", "@good.map", "--plot-size", "10x10"},
           kExitBadArguments,
           "--plot-size"},
          {"sweep: plot size malformed",
           {"sweep", "@good.map", "--plot-size", "500x400x"},
           kExitBadArguments,
           "--plot-size"},
      });
}

TEST_F(CommandLineBadInput, TraceMapFiles) {
  ExpectRows(fx,
             {
                 {"missing file", {"trace", "@missing.map", "--tank", "48,48"}, kExitLoadFailed, "Error "},
                 {"directory as the map", {"trace", "@dir.map", "--tank", "48,48"}, kExitLoadFailed, "Error "},
                 {"shorter than 10 bytes", {"trace", "@short.map", "--tank", "48,48"}, kExitLoadFailed, "Error"},
                 {"negative width", {"trace", "@negative.map", "--tank", "48,48"}, kExitLoadFailed, "Error "},
                 {"negative height", {"trace", "@negative-height.map", "--tank", "48,48"}, kExitLoadFailed, "Error "},
                 {"no map named", {"trace", "--tank", "48,48"}, kExitBadArguments, "map"},
                 {"two maps named",
                  {"trace", "@good.map", "@good.map", "--tank", "48,48"},
                  kExitBadArguments,
                  "more than one"},
             });
}

TEST_F(CommandLineBadInput, TraceNumbersAndPairs) {
  const auto trace = [](std::vector<std::string> opts) {
    std::vector<std::string> args{"trace", "@good.map"};
    args.insert(args.end(), opts.begin(), opts.end());
    return args;
  };
  std::vector<BadInput> rows;
  // Every number of both options, just outside 16 bits on either side.
  for (const char* bad : {"32768", "-32769", "99999999999"}) {
    const std::string b = bad;
    rows.push_back({"tank x " + b, trace({"--tank", b + ",48"}), kExitBadArguments, "--tank"});
    rows.push_back({"tank y " + b, trace({"--tank", "48," + b}), kExitBadArguments, "--tank"});
    rows.push_back({"target c " + b, trace({"--tank", "48,48", "--target", b + ",2"}), kExitBadArguments, "--target"});
    rows.push_back({"target r " + b, trace({"--tank", "48,48", "--target", "2," + b}), kExitBadArguments, "--target"});
  }
  for (const char* bad : {"1", "1,2,3", "a,b", ",", "1,", ",1", "1;2", " 1,2", "1,2 ", "0x10,2", "1.5,2", ""}) {
    const std::string b = bad;
    rows.push_back({"tank pair '" + b + "'", trace({"--tank", b}), kExitBadArguments, "--tank"});
    rows.push_back(
        {"target pair '" + b + "'", trace({"--tank", "48,48", "--target", b}), kExitBadArguments, "--target"});
  }
  rows.push_back({"tank without a value", trace({"--tank"}), kExitBadArguments, "--tank"});
  rows.push_back({"target without a value", trace({"--tank", "48,48", "--target"}), kExitBadArguments, "--target"});
  rows.push_back({"no tank", trace({}), kExitBadArguments, "--tank"});
  rows.push_back({"unknown option", trace({"--tank", "48,48", "--speed", "3"}), kExitBadArguments, "--speed"});
  ExpectRows(fx, rows);
}

TEST_F(CommandLineBadInput, BenchOptions) {
  ExpectRows(
      fx, {
              {"missing map", {"bench", "--map", "@missing.map", "--seconds", "1"}, kExitLoadFailed, "Error "},
              {"directory as the map", {"bench", "--map", "@dir.map", "--seconds", "1"}, kExitLoadFailed, "Error "},
              {"negative width", {"bench", "--map", "@negative.map", "--seconds", "1"}, kExitLoadFailed, "Error "},
              {"short map", {"bench", "--map", "@short.map", "--seconds", "1"}, kExitLoadFailed, "Error"},
              {"seconds not a number", {"bench", "--seconds", "abc"}, kExitBadArguments, "--seconds"},
              {"seconds negative", {"bench", "--seconds", "-1"}, kExitBadArguments, "--seconds"},
              {"seconds zero", {"bench", "--seconds", "0"}, kExitBadArguments, "--seconds"},
              {"seconds beyond 32 bits", {"bench", "--seconds", "99999999999"}, kExitBadArguments, "--seconds"},
              {"map without a path", {"bench", "--map"}, kExitBadArguments, "--map"},
              {"unknown option", {"bench", "--speed", "3"}, kExitBadArguments, "--speed"},
              {"pin to a CPU that does not exist",
               {"bench", "--pin", "99999", "--seconds", "1"},
               kExitBadArguments,
               "--pin"},
              {"pin to no number", {"bench", "--pin", "one", "--seconds", "1"}, kExitBadArguments, "--pin"},
              {"pin beyond 32 bits", {"bench", "--pin", "99999999999", "--seconds", "1"}, kExitBadArguments, "--pin"},
          });
}

// compare reads figure files; a map file or a directory is no such file.
TEST_F(CommandLineBadInput, CompareFiles) {
  ExpectRows(fx, {
                     {"a binary map as OLD", {"compare", "@good.map", "@good.map"}, kExitBadArguments, "good.map:1: "},
                     {"a directory", {"compare", "@dir.map", "@good.map"}, kExitBadArguments, "cannot read"},
                     {"a missing file", {"compare", "@missing.json", "@good.map"}, kExitBadArguments, "cannot read"},
                     {"no files", {"compare"}, kExitBadArguments, "OLD"},
                     {"three files", {"compare", "@good.map", "@good.map", "@good.map"}, kExitBadArguments, "good.map"},
                 });
}

// chmod 000 keeps out everyone but root, so as root the case cannot be made.
TEST_F(CommandLineBadInput, UnreadableMapFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  const std::string path = fx.Expand("@good.map");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  ExpectRows(fx, {
                     {"trace", {"trace", "@good.map", "--tank", "48,48"}, kExitLoadFailed, "Error "},
                     {"bench", {"bench", "--map", "@good.map", "--seconds", "1"}, kExitLoadFailed, "Error "},
                     {"map show", {"map", "show", "@good.map"}, kExitLoadFailed, "cannot read"},
                 });
}

}  // namespace
}  // namespace vorlent
