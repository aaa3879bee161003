// ai_test compare through the real program, on made-up figure files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/app/compare/figure_lines.h"
#include "tests/app/run_ai_test.h"
#include "tests/support/output_lines.h"
#include "tests/support/temp_dir.h"

namespace vorlent::testing {
namespace {

// Warm-up second first, then seven steady seconds around `base`.
std::vector<int> SteadyRun(int base) {
  // The first figure is half of base, so a reader that failed to drop the warm-up second would
  // count eight figures and shift the median.
  std::vector<int> figures = {base / 2};
  // Noise is a percentage of base. For 100000 the steady figures are 100000, 104000, 98000,
  // 103000, 99000, 101000 and 102000, whose median is 101000, not base. The text test below relies
  // on that 1% offset.
  for (const int noise : {0, 4, -2, 3, -1, 1, 2}) figures.push_back(base + noise * base / 100);
  return figures;
}

// Fixture that writes figure files into its own temporary folder and hands their paths to the real
// program. GoogleTest builds a new fixture object for each test, so tests share no files.
class CompareCommand : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so no test tries to start a program
  // with an empty path.
  void SetUp() override {
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  }
  // Returns the path that goes on the command line. The text is written as bytes, so line ends
  // reach the program exactly as given.
  std::string File(const std::string& name, const std::string& text) {
    return dir_.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  TempDir dir_;
};

// Holds OLD fixed and varies NEW and the options. The verdict and the exit status are separate
// results: a drop from 100000 to 70000 is "slower" in each such row, but gives status 1 just where
// --fail-slower 5 is exceeded, not with an allowance of 40 or with none.
TEST_F(CompareCommand, VerdictsAndExitStatuses) {
  const std::string old_file = File("old.jsonl", BenchJsonLines(SteadyRun(100000)));
  const struct {
    const char* what;
    std::string new_text;
    std::vector<std::string> options;
    int status;
    const char* verdict;
  } cases[] = {
      {"clearly faster", BenchJsonLines(SteadyRun(130000)), {}, 0, "faster"},
      {"clearly faster, guarded", BenchJsonLines(SteadyRun(130000)), {"--fail-slower", "5"}, 0, "faster"},
      {"clearly slower", BenchJsonLines(SteadyRun(70000)), {}, 0, "slower"},
      {"clearly slower, guarded", BenchJsonLines(SteadyRun(70000)), {"--fail-slower", "5"}, 1, "slower"},
      {"slower within the allowance", BenchJsonLines(SteadyRun(70000)), {"--fail-slower", "40"}, 0, "slower"},
      {"identical", BenchJsonLines(SteadyRun(100000)), {"--fail-slower", "0", "--threshold", "5"}, 0, "same"},
      // Seven seconds of a 6% spread cannot hold the ratio within 2%.
      {"identical, too much spread for 2%", BenchJsonLines(SteadyRun(100000)), {"--fail-slower", "0"}, 0, "unclear"},
      {"overlapping noise",
       BenchJsonLines({1, 101000, 99000, 103000, 100000, 104000, 98000, 102500}),
       {"--fail-slower", "0"},
       0,
       "unclear"},
      {"one figure", BenchJsonLines({50000}), {"--fail-slower", "0"}, 0, "unclear"},
      {"much slower on three figures: unclear, never a failure",
       BenchJsonLines({1, 50000, 51000, 52000}),
       {"--fail-slower", "5"},
       0,
       "unclear"},
      {"below the threshold", BenchJsonLines(SteadyRun(99000)), {"--threshold", "5"}, 0, "same"},
  };
  // Every row reuses the name new.jsonl, which works because each run has ended before the next
  // row writes its file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"compare", old_file, File("new.jsonl", c.new_text), "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramResult result = RunAiTest(args);
    // Stops here on a wrong status, since the parsing below needs the one JSON line of a completed
    // comparison.
    ASSERT_EQ(result.status, c.status) << result.err;
    const std::vector<std::string> lines = OutputLines(result.out);
    ASSERT_EQ(lines.size(), 1u) << result.out;
    const nlohmann::json json = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(json["map"], "20x15");
    EXPECT_EQ(json["verdict"], c.verdict);
    // "needed" has to be a number exactly when the verdict is "unclear". The object is const, so
    // reading a key cannot add it: "needed" must be present in the other verdicts too, with a
    // value that is no number.
    EXPECT_EQ(json["needed"].is_number(), std::string(c.verdict) == "unclear") << lines[0];
    // The 5% in the message is the allowance of the one row that expects status 1. Another failing
    // row with a different allowance needs its own text here.
    if (c.status == 1) {
      EXPECT_NE(result.err.find("slower than OLD by more than 5%"), std::string::npos) << result.err;
    }
  }
}

// OLD lists 40x30, 20x15, 8x8 and NEW lists 20x15, 40x30, so output in NEW's order would fail. The
// map without a partner is reported on stderr and gets no line on stdout.
TEST_F(CompareCommand, TextLinesPerMapInTheOrderOfOld) {
  const std::string old_file =
      File("old.jsonl", BenchJsonLines(SteadyRun(1000), 40, 30) + BenchJsonLines(SteadyRun(100000)) +
                            BenchJsonLines(SteadyRun(5000), 8, 8));
  const std::string new_file =
      File("new.jsonl", BenchJsonLines(SteadyRun(100000)) + BenchJsonLines(SteadyRun(2000), 40, 30));
  const ProgramResult result = RunAiTest({"compare", old_file, new_file});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = OutputLines(result.out);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines[0], "OLD " + old_file + "; NEW " + new_file) << "a header naming the two sides";
  // SteadyRun(1000) and SteadyRun(2000) have medians 1010 and 2020, hence the ratio 2.000. Eight
  // figures less the warm-up give 7 s. The interval and p value are left open.
  EXPECT_EQ(lines[1].rfind("map 40x30 old 1010.0 (7 s) new 2020.0 (7 s) ratio 2.000 ci95 ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" NEW 100.0% faster p "), std::string::npos) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(" faster")) << lines[1];
  EXPECT_EQ(lines[2].rfind("map 20x15 old 101000.0 (7 s) new 101000.0 (7 s) ratio 1.000 ci95 ", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find(" no clear change p 1 unclear (too much spread; about "), std::string::npos) << lines[2];
  EXPECT_NE(result.err.find("map 8x8 only in OLD"), std::string::npos) << result.err;
}

// Each refusal must give status 2, leave stdout empty and name its cause on stderr.
TEST_F(CompareCommand, RefusesBrokenAndEmptyFilesNamingTheLine) {
  const std::string good = File("good.jsonl", BenchJsonLines(SteadyRun(1000)));
  const std::string broken = File("broken.jsonl", BenchJsonLines(SteadyRun(1000)) + "{\"second\": 1, \"fr\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {"a broken line in NEW", {good, broken}, broken + ":10: not JSON"},
      {"a broken line in OLD", {broken, good}, broken + ":10: not JSON"},
      {"an empty file", {good, File("empty.jsonl", "")}, "empty.jsonl: holds no bench --json"},
      {"a missing file", {good, (dir_.path() / "none.jsonl").string()}, "cannot read"},
      {"no map in common", {good, File("other.jsonl", BenchJsonLines(SteadyRun(1000), 4, 3))}, "no map in common"},
      {"one file", {good}, "NEW"},
      {"a bad threshold", {good, good, "--threshold", "-1"}, "--threshold"},
      {"a bad allowance", {good, good, "--fail-slower", "x"}, "--fail-slower"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"compare"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = RunAiTest(args);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace vorlent::testing
