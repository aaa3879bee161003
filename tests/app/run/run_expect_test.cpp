// `ai_test run SCENARIO.json --expect STATE.json`: the differences between
// two states, and the command fed with what an earlier run printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/run/state_compare.h"
#include "tests/app/run_ai_test.h"
#include "tests/support/output_lines.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

using nlohmann::json;

// Paths name records by zero-based position, not by their "index" member: the tank with index 2
// appears as tanks[1]. Lines come out in the sorted key order that nlohmann::json keeps for
// objects, so error precedes frames, map and tanks whatever order the text uses.
TEST(CompareStates, ListsEachDifferingMemberByItsPath) {
  // The expected side of each case. The first argument of CompareStates supplies the "expected"
  // values and the second the "got" values, so swapping them would turn every message round.
  const json base = json::parse(R"({"frames": 3, "error": null,
    "tanks": [{"index": 1, "x": 10, "timers": [0, 0, 0]}, {"index": 2, "x": 48}],
    "map": {"tiles": [[0, 1], [2, 3]]}})");
  // A member on one side only reads "nothing" for the other side, which differs from a null value.
  // A shortened list gives two differences, one for its length and one for the lost item: dropping
  // the second tank yields both "tanks length: expected 2, got 1" and a tanks[1] line.
  const struct {
    const char* name;
    const char* got;
    std::vector<std::string> lines;
  } cases[] = {
      {"equal",
       R"({"frames": 3, "error": null, "tanks": [{"index": 1, "x": 10, "timers": [0, 0, 0]},
        {"index": 2, "x": 48}], "map": {"tiles": [[0, 1], [2, 3]]}})",
       {}},
      {"one field",
       R"({"frames": 3, "error": null, "tanks": [{"index": 1, "x": 10, "timers": [0, 0, 0]},
        {"index": 2, "x": 51}], "map": {"tiles": [[0, 1], [2, 3]]}})",
       {"tanks[1].x: expected 48, got 51"}},
      {"nested items and the error",
       R"({"frames": 4, "error": {"number": 6, "report": "overflow"},
        "tanks": [{"index": 1, "x": 10, "timers": [60, 0, 0]}, {"index": 2, "x": 48}],
        "map": {"tiles": [[0, 1], [2, 7]]}})",
       {R"(error: expected null, got {"number":6,"report":"overflow"})", "frames: expected 3, got 4",
        "map.tiles[1][1]: expected 3, got 7", "tanks[0].timers[0]: expected 0, got 60"}},
      {"missing, extra and shorter",
       R"({"frames": 3, "error": null, "extra": true,
        "tanks": [{"index": 1, "x": 10, "timers": [0, 0, 0]}], "map": {}})",
       {"extra: expected nothing, got true", "map.tiles: expected [[0,1],[2,3]], got nothing",
        "tanks length: expected 2, got 1", R"(tanks[1]: expected {"index":2,"x":48}, got nothing)"}},
      {"type",
       R"({"frames": "3", "error": null, "tanks": [{"index": 1, "x": 10, "timers": [0, 0, 0]},
        {"index": 2, "x": 48}], "map": {"tiles": [[0, 1], [2, 3]]}})",
       {R"(frames: expected 3, got "3")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit of 20 is above the longest list here (four lines), so nothing is cut and the count
    // must equal the number of lines.
    const StateDifferences diff = CompareStates(base, json::parse(c.got), 20);
    EXPECT_EQ(diff.lines, c.lines);
    EXPECT_EQ(diff.count, c.lines.size());
  }
}

// Multiples of 3 are equal on both sides, 10 of the 30 values, which leaves 20 differences. The
// limit cuts the lines but not the count. The first five differing positions are 1, 2, 4, 5 and 7,
// hence [7] in the last line.
TEST(CompareStates, ListsTheFirstDifferencesAndCountsThemAll) {
  json expected = json::array(), got = json::array();
  for (int k = 0; k < 30; ++k) {
    expected.push_back(k);
    got.push_back(k % 3 == 0 ? k : -k);
  }
  const StateDifferences diff = CompareStates(expected, got, 5);
  EXPECT_EQ(diff.count, 20u);
  ASSERT_EQ(diff.lines.size(), 5u);
  EXPECT_EQ(diff.lines.front(), "[1]: expected 1, got -1");
  EXPECT_EQ(diff.lines.back(), "[7]: expected 7, got -7");
  // A long value is shortened to fit the line.
  const StateDifferences grid =
      CompareStates(json{{"grid", nullptr}}, json{{"grid", json(std::vector<int>(50, 0))}}, 5);
  ASSERT_EQ(grid.lines.size(), 1u);
  // Fifty zeros would take 101 characters as JSON, so the array is described by its size, while
  // the short arrays of the test above are printed whole.
  EXPECT_EQ(grid.lines[0], "grid: expected null, got an array of 50 items");
}

using ::vorlent::testing::OutputLines;

// GoogleTest builds a new fixture object for each test, so the scratch folder is not shared
// between tests. A skip in SetUp keeps the test body from running, so the bodies need no check of
// their own.
class RunExpect : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST is not set";
  }
  // Writes `text` into the scratch folder and returns its path.
  std::string Write(const std::string& name, const std::string& text) {
    return dir_.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  testing::TempDir dir_;
};

TEST_F(RunExpect, ItsOwnPrintedStateMatchesAndAChangedOneDoesNot) {
  const std::string duel = VORLENT_EXAMPLES_DIR "/duel.json";
  const testing::ProgramResult plain = testing::RunAiTest({"run", duel});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The printed text is used unedited as the expected state, which ties the format that run prints
  // to the format that --expect reads.
  const std::string state = Write("state.json", plain.out);
  const testing::ProgramResult same = testing::RunAiTest({"run", duel, "--expect", state});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, plain.out) << "stdout as without --expect";
  EXPECT_EQ(same.err, "");

  json changed = json::parse(plain.out);
  // Taken from the run itself, so the test holds wherever the tank ends up.
  const int x = changed["tanks"][1]["x"].get<int>();
  changed["tanks"][1]["x"] = x + 3;
  changed["frames"] = changed["frames"].get<int>() + 1;
  // The edited copy is the expected side, so its values follow "expected": the duel runs 75
  // frames, giving "frames: expected 76, got 75". dump() writes compact text, and the layout adds
  // no difference because values are compared.
  const testing::ProgramResult differs =
      testing::RunAiTest({"run", duel, "--expect", Write("changed.json", changed.dump())});
  EXPECT_EQ(differs.status, 5);
  EXPECT_EQ(differs.out, plain.out);
  EXPECT_EQ(OutputLines(differs.err),
            (std::vector<std::string>{
                "ai_test run: the state differs in frames, tanks",
                "frames: expected " + changed["frames"].dump() + ", got " + json::parse(plain.out)["frames"].dump(),
                "tanks[1].x: expected " + std::to_string(x + 3) + ", got " + std::to_string(x)}));

  // Many differences: twenty lines, then their count.
  json moved = json::parse(plain.out);
  // One difference per bullet, 100 in all, provided no bullet really ends at y 999; the duel's map
  // is only 5 * 32 = 160 px high.
  for (json& bullet : moved["bullets"]) bullet["y"] = 999;
  const testing::ProgramResult many = testing::RunAiTest({"run", duel, "--expect", Write("moved.json", moved.dump())});
  EXPECT_EQ(many.status, 5);
  const std::vector<std::string> lines = OutputLines(many.err);
  // One heading, 20 differences and the closing count make 22 lines; the count names the 100 - 20
  // = 80 left out.
  ASSERT_EQ(lines.size(), 22u) << many.err;
  EXPECT_EQ(lines[0], "ai_test run: the state differs in bullets");
  // rfind with position 0 tests for a prefix, leaving the bullet's real y open.
  EXPECT_EQ(lines[1].rfind("bullets[0].y: expected 999, got ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[21], "and 80 more differences (100 in all)");
}

TEST_F(RunExpect, ARunTimeErrorInBothIsAMatch) {
  // The tank starts at the top of the 16-bit range and steps right only once key 39 is down, so
  // the overflow comes in frame 2 of 3.
  const std::string scenario = Write("overflow.json", R"({"map": {"width": 2, "height": 1, "tiles": [[0, 0]]},
    "frames": 3, "tanks": [{"index": 1, "x": 32767, "y": 16, "alive": true}],
    "players": [{"index": 1, "active": true, "keyRight": 39}], "keys": [{"frame": 2, "down": [39]}]})");
  const testing::ProgramResult plain = testing::RunAiTest({"run", scenario});
  ASSERT_EQ(plain.status, 3) << plain.err;
  const testing::ProgramResult same = testing::RunAiTest({"run", scenario, "--expect", Write("state.json", plain.out)});
  // A match gives 0 even though the same run without --expect ends with 3.
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, plain.out);
  EXPECT_EQ(same.err, plain.err) << "the error's report is still shown";

  // Expected to end without an error: the error member differs.
  json clean = json::parse(plain.out);
  // Null is how a state says that the run ended without an error.
  clean["error"] = nullptr;
  const testing::ProgramResult differs =
      testing::RunAiTest({"run", scenario, "--expect", Write("clean.json", clean.dump())});
  EXPECT_EQ(differs.status, 5);
  EXPECT_NE(differs.err.find("error: expected null, got an object of 2 members"), std::string::npos) << differs.err;
}

TEST_F(RunExpect, AStateThatCannotBeReadIsRefused) {
  const std::string duel = VORLENT_EXAMPLES_DIR "/duel.json";
  // The three reasons are told apart: a file never written, text that stops in mid-object, and
  // valid JSON whose top level is an array.
  const struct {
    const char* name;
    std::string path;
    const char* reason;
  } cases[] = {
      {"missing", (dir_.path() / "none.json").string(), "cannot read"},
      {"not JSON", Write("bad.json", "{\"frames\": "), "not a state"},
      {"not an object", Write("list.json", "[1, 2]"), "not a state"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ProgramResult run = testing::RunAiTest({"run", duel, "--expect", c.path});
    // Status 2 means the expected state could not be used; 5 is kept for a state that was read and
    // differs.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "") << "refused before the run";
    EXPECT_EQ(OutputLines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
}

// A record left out of the expected state shifts no other: tanks and
// bullets are matched by their index, and the members that differ are
// named before the differences.
TEST_F(RunExpect, RecordsAreMatchedByTheirIndexAndTheDifferingMembersNamedFirst) {
  const std::string duel = VORLENT_EXAMPLES_DIR "/duel.json";
  const testing::ProgramResult plain = testing::RunAiTest({"run", duel});
  ASSERT_EQ(plain.status, 0) << plain.err;
  json edited = json::parse(plain.out);
  // Matched by position, each bullet after the gap would be compared with its neighbour and flood
  // the list. Matched by index, only the length and the one extra bullet are reported.
  edited["bullets"].erase(edited["bullets"].begin() + 2);
  edited["tanks"][1]["frags"] = 7;
  const testing::ProgramResult run = testing::RunAiTest({"run", duel, "--expect", Write("edited.json", edited.dump())});
  EXPECT_EQ(run.status, 5);
  const std::size_t bullets = json::parse(plain.out)["bullets"].size();
  EXPECT_EQ(OutputLines(run.err),
            (std::vector<std::string>{
                "ai_test run: the state differs in bullets, tanks",
                "bullets length: expected " + std::to_string(bullets - 1) + ", got " + std::to_string(bullets),
                "bullets[2]: expected nothing, got an object of 7 members", "tanks[1].frags: expected 7, got 0"}));
}

// States nested as deep as the reader allows, and deeper: refused in one
// line naming the limit, never a crash in the difference printer; a state
// as deep as allowed is compared as usual.
TEST_F(RunExpect, ADeepStateIsRefusedInOneLineNamingTheLimit) {
  const std::string duel = VORLENT_EXAMPLES_DIR "/duel.json";
  // The outer object counts as one level, so `levels` must be at least 1 and levels - 1 arrays go
  // inside it. For 65 levels, 11 characters come before the brackets and the 64th bracket opens
  // level 65, at column 11 + 64 = 75.
  const auto nested = [](std::size_t levels) {
    return "{\"frames\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  const struct {
    const char* name;
    std::size_t levels;
    int status;
    const char* says;
  } cases[] = {
      {"at the limit", 64, 5, "frames: expected an array of 1 items, got "},
      {"one deeper", 65, 2, "nested deeper than 64 levels at line 1, column 75"},
      {"10,000 deep", 10000, 2, "nested deeper than 64 levels"},
      {"100,000 deep", 100000, 2, "nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ProgramResult run =
        testing::RunAiTest({"run", duel, "--expect", Write("deep.json", nested(c.levels))});
    EXPECT_EQ(run.status, c.status) << run.err.substr(0, 300);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err.substr(0, 300);
    // Only a refusal is held to one line; at the limit the state is compared and prints a heading
    // plus its differences.
    if (c.status == 2) {
      EXPECT_EQ(OutputLines(run.err).size(), 1u) << run.err.substr(0, 300);
    }
  }
}

// A broken state file is named by the line and column at fault.
TEST_F(RunExpect, ABrokenStateGetsItsPosition) {
  // The literal `nul` is cut short on the third line of the text; the test fixes that line but
  // leaves the column open.
  const testing::ProgramResult run =
      testing::RunAiTest({"run", VORLENT_EXAMPLES_DIR "/duel.json", "--expect",
                          Write("broken.json", "{\n  \"frames\": 3,\n  \"error\": nul\n}")});
  EXPECT_EQ(run.status, 2);
  ASSERT_EQ(OutputLines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("not valid JSON at line 3, column "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace vorlent
