// Whole runs through the real `ai_test run`: the shared golden cases and the
// scenarios shipped under examples/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/run_ai_test.h"

namespace vorlent {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::RunAiTest;

bool HaveAiTest() { return !testing::AiTest().empty(); }

std::string ReadFile(const fs::path& path) { return testing::ReadWhole(path.string()); }

// Checks one run against its expected status and stdout file; `tracer`
// names the route tracer, none for the default.
void ExpectRun(const fs::path& scenario, int exit_status, const fs::path& expected_out,
               const std::string& tracer = "") {
  std::vector<std::string> args{"run", scenario.string()};
  if (!tracer.empty()) args.insert(args.end(), {"--tracer", tracer});
  const testing::ProgramResult run = RunAiTest(args);
  EXPECT_EQ(run.status, exit_status) << run.err;
  if (expected_out.empty()) return;
  const std::string expected = ReadFile(expected_out);
  // The printed text is one JSON object; the layout is compared byte for byte too.
  json printed;
  ASSERT_NO_THROW(printed = json::parse(run.out)) << run.out.substr(0, 200);
  ASSERT_TRUE(printed.is_object());
  EXPECT_EQ(printed, json::parse(expected));
  EXPECT_EQ(run.out, expected);
  if (exit_status == 3) {
    ASSERT_TRUE(printed["error"].is_object());
    EXPECT_EQ(run.err, printed["error"]["report"].get<std::string>() + "\n");
  }
}

// The run cases of the shared golden folder, by file name without
// ".case.json"; none when the folder is absent.
std::vector<std::string> GoldenRunCases() {
  std::vector<std::string> names;
  const fs::path dir = VORLENT_GOLDEN_DIR;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return names;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string file = entry.path().filename().string();
    if (!file.ends_with(".case.json")) continue;
    const json c = json::parse(ReadFile(entry.path()), nullptr, false);
    if (c.is_object() && c.value("kind", "") == "run") names.push_back(file.substr(0, file.size() - 10));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(GoldenRuns, FolderHoldsRunCases) {
  if (!fs::is_directory(VORLENT_GOLDEN_DIR)) GTEST_SKIP() << "no golden folder at " << VORLENT_GOLDEN_DIR;
  EXPECT_FALSE(GoldenRunCases().empty());
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, MatchesTheRecordedRun) {
  if (!HaveAiTest()) GTEST_SKIP() << "VORLENT_AI_TEST is not set";
  const fs::path dir = VORLENT_GOLDEN_DIR;
  const json c = json::parse(ReadFile(dir / (GetParam() + ".case.json")));
  const fs::path out = c.contains("stdout") ? dir / c["stdout"].get<std::string>() : fs::path();
  // Every tracer must leave the same state.
  for (const std::string& tracer : testing::TracersThisCpuRuns()) {
    SCOPED_TRACE("--tracer " + tracer);
    ExpectRun(dir / c["scenario"].get<std::string>(), c["exit"].get<int>(), out, tracer);
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenRun);
INSTANTIATE_TEST_SUITE_P(Shared, GoldenRun, ::testing::ValuesIn(GoldenRunCases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(ExampleRuns, MatchTheirRecordedOutput) {
  const fs::path dir = VORLENT_EXAMPLES_DIR;
  if (!HaveAiTest()) GTEST_SKIP() << "VORLENT_AI_TEST is not set";
  for (const char* name : {"duel", "wall", "head_on"}) {
    SCOPED_TRACE(name);
    ExpectRun(dir / (std::string(name) + ".json"), 0, dir / (std::string(name) + ".out"));
  }
}

// Sessions played in the view and recorded with --record, beside the state
// the view reached: run replays each to that state.
TEST(ExampleRuns, RecordedSessionsReplayToTheStateTheViewReached) {
  const fs::path dir = VORLENT_EXAMPLES_DIR;
  if (!HaveAiTest()) GTEST_SKIP() << "VORLENT_AI_TEST is not set";
  for (const std::string name : {"session-duel", "session-cave"}) {
    SCOPED_TRACE(name);
    const fs::path state = dir / (name + ".state.json");
    const testing::ProgramResult run =
        RunAiTest({"run", (dir / (name + ".json")).string(), "--expect", state.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, ReadFile(state));
    // Keys were held in it: without them the run ends elsewhere.
    json scenario = json::parse(ReadFile(dir / (name + ".json")));
    ASSERT_GT(scenario["keys"].size(), 10u);
    scenario["keys"] = json::array();
    const std::string idle = (fs::temp_directory_path() / ("vorlent-idle-" + name + ".json")).string();
    std::ofstream(idle) << scenario.dump();
    EXPECT_EQ(RunAiTest({"run", idle, "--expect", state.string()}).status, 5);
    fs::remove(idle);
  }
}

json RunExample(const char* name) {
  const fs::path file = fs::path(VORLENT_EXAMPLES_DIR) / name;
  const testing::ProgramResult run = RunAiTest({"run", file.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  return json::parse(run.out);
}

// What each example is there to show, stated as rules rather than bytes.
TEST(ExampleRuns, DuelKillsAndRespawns) {
  if (!HaveAiTest()) GTEST_SKIP();
  const json state = RunExample("duel.json");
  const json& shooter = state["tanks"][0];
  const json& target = state["tanks"][1];
  EXPECT_EQ(shooter["frags"], 1);  // another team: one frag
  // Shot in frame 1, hit in frame 11 (63 + 12 * 11 = 195 lies within 14 of
  // x 208), dead for 60 frames, back at spawn cell (8, 2) in frame 71 and
  // four frames into its protection at the end of frame 75.
  EXPECT_EQ(state["bullets"][0]["x"], 195);
  EXPECT_EQ(state["bullets"][0]["active"], false);
  EXPECT_EQ(target["alive"], true);
  EXPECT_EQ(target["x"], 8 * 32 - 16);
  EXPECT_EQ(target["y"], 2 * 32 - 16);
  EXPECT_EQ(target["timers"][0], 56);
}

TEST(ExampleRuns, WallShotOpen) {
  if (!HaveAiTest()) GTEST_SKIP();
  const json state = RunExample("wall.json");
  const json& row = state["map"]["tiles"][1];
  EXPECT_EQ(row[3], 0);  // the breakable wall took three shots: 5, 6, 7, then open
  EXPECT_EQ(row[7], 4);  // the fourth shot flew through and stopped at the hard wall
  EXPECT_EQ(state["bullets"][0]["active"], false);
  EXPECT_EQ(state["bullets"][0]["x"], 231);
  EXPECT_EQ(state["tanks"][0]["reload1"], 15);  // shots in frames 1, 31, 61 and 91
}

TEST(ExampleRuns, HeadOnBulletsMeetOrPass) {
  if (!HaveAiTest()) GTEST_SKIP();
  const json state = RunExample("head_on.json");
  const json& b = state["bullets"];
  EXPECT_EQ(b[0]["active"], false);  // 100 and 129: 5 px apart at slot 2's test
  EXPECT_EQ(b[1]["active"], false);
  EXPECT_EQ(b[2]["active"], true);  // 100 and 130: 6 px apart, they pass
  EXPECT_EQ(b[3]["active"], true);
  EXPECT_EQ(b[2]["x"], 112);
  EXPECT_EQ(b[3]["x"], 118);
}

}  // namespace
}  // namespace vorlent
