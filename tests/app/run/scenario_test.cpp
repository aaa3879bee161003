/*
 * Checks how a JSON scenario becomes a World and what running it reports. ParseScenario returns
 * the frame count, a filled World, the map and the keys held per frame, or throws ScenarioRefused
 * with the path of the member at fault. The map stays outside the World until PlaceMap puts it
 * there, so tests that run a parsed scenario call ParseScenario, PlaceMap and RunFrames in that
 * order. The last test starts the real program and checks its exit statuses and stderr.
 */
#include "app/run/scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/cli/json_text.h"
#include "app/run/scenario_run.h"
#include "tests/app/run_ai_test.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

TEST(ParseScenario, RefusesWithTheMemberPath) {
  struct Case {
    const char* json;
    const char* member;
  };
  // Brackets in a path hold the position in the JSON array, counted from 0, while tank indexes run
  // from 1 to 12: a fault in the third entry gives tanks[2].x. An empty path means the document
  // itself is at fault, by its syntax or because its root is not an object. A missing required
  // member is named as if it were there.
  const Case cases[] = {
      {R"({"frames": 2,})", ""},
      {R"([1, 2])", ""},
      {R"({"frams": 2})", "frams"},
      {R"({"frames": -1})", "frames"},
      {R"({"frames": 1.5})", "frames"},
      {R"({"frames": "3"})", "frames"},
      {R"({"ownerImmune": 1})", "ownerImmune"},
      {R"({"tanks": {}})", "tanks"},
      {R"({"tanks": [{"index": 1}, {"index": 2}, {"index": 3, "x": 32768}]})", "tanks[2].x"},
      {R"({"tanks": [{"index": 1, "y": -32769}]})", "tanks[0].y"},
      {R"({"tanks": [{"index": 1, "x": 1e3}]})", "tanks[0].x"},
      {R"({"tanks": [{"index": 1, "x": 18446744073709551615}]})", "tanks[0].x"},
      {R"({"tanks": [{"index": 0}]})", "tanks[0].index"},
      {R"({"tanks": [{"index": 13}]})", "tanks[0].index"},
      {R"({"tanks": [{"x": 5}]})", "tanks[0].index"},
      {R"({"tanks": [{"index": 4}, {"index": 4}]})", "tanks[1].index"},
      {R"({"tanks": [{"index": 1, "alive": "yes"}]})", "tanks[0].alive"},
      {R"({"tanks": [{"index": 1, "timers": [1, 2]}]})", "tanks[0].timers"},
      {R"({"tanks": [{"index": 1, "timers": [1, 2, 40000]}]})", "tanks[0].timers[2]"},
      {R"({"tanks": [{"index": 1, "Alive": true}]})", "tanks[0].Alive"},
      {R"({"tanks": [7]})", "tanks[0]"},
      {R"({"players": [{"index": 12, "keyUp": 70000}]})", "players[0].keyUp"},
      {R"({"players": [{"index": 12, "active": null}]})", "players[0].active"},
      {R"({"bullets": [{"index": 101}]})", "bullets[0].index"},
      {R"({"bullets": [{"index": 100, "weapon": -40000}]})", "bullets[0].weapon"},
      {R"({"map": 5})", "map"},
      {R"({"map": {"width": 2, "height": 1}})", "map.tiles"},
      {R"({"map": {"width": -1, "height": 0, "tiles": []}})", "map.width"},
      {R"({"map": {"width": 2, "height": 2, "tiles": [[0, 0]]}})", "map.tiles"},
      {R"({"map": {"width": 2, "height": 1, "tiles": [[0]]}})", "map.tiles[0]"},
      {R"({"map": {"width": 2, "height": 1, "tiles": [[0, 256]]}})", "map.tiles[0][1]"},
      {R"({"map": {"width": 1, "height": 1, "tiles": [[0]], "name": "x"}})", "map.name"},
      {R"({"keys": [{"down": [1]}]})", "keys[0].frame"},
      {R"({"keys": [{"frame": 0}]})", "keys[0].frame"},
      {R"({"keys": [{"frame": 1, "down": [1, 32768]}]})", "keys[0].down[1]"},
      {R"({"keys": [{"frame": 1, "down": 5}]})", "keys[0].down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      ParseScenario(c.json);
      ADD_FAILURE() << "accepted";
    } catch (const ScenarioRefused& refused) {
      EXPECT_EQ(refused.member(), c.member);
      EXPECT_EQ(std::string(refused.what()).find('\n'), std::string::npos);
    }
  }
}

TEST(ParseScenario, FillsTheTablesAndLeavesTheRestZero) {
  // The values sit on the edges of what is accepted: the last tank and bullet index, both ends of
  // the 16-bit range, and tile 255.
  const Scenario s = ParseScenario(R"({
    "frames": 7, "ownerImmune": true,
    "map": {"width": 3, "height": 2, "tiles": [[1, 2, 3], [4, 5, 255]]},
    "tanks": [{"index": 12, "x": -32768, "y": 32767, "timers": [1, 2, 3], "alive": true, "stepPhase": 2}],
    "players": [{"index": 3, "active": true, "keyFire": -5}],
    "bullets": [{"index": 100, "active": true, "owner": 4, "weapon": 2}],
    "keys": [{"frame": 2, "down": [9, 3]}, {"frame": 2, "down": [3, 1]}, {"frame": 5}]})");
  EXPECT_EQ(s.frames, 7);
  EXPECT_EQ(s.world.OwnerImmune, kTrue);
  const Tank& t = s.world.TankTable(12);
  EXPECT_EQ(t.X, -32768);
  EXPECT_EQ(t.Y, 32767);
  EXPECT_EQ(t.Timers(3), 3);
  EXPECT_EQ(t.Alive, kTrue);
  EXPECT_EQ(t.StepPhase, 2);
  EXPECT_EQ(t.Frags, 0);
  EXPECT_EQ(s.world.TankTable(1).Alive, kFalse);
  EXPECT_EQ(s.world.PlayerTable(3).KeyFire, -5);
  EXPECT_EQ(s.world.BulletTable(100).Weapon, 2);
  // The two entries for frame 2 hold 9, 3 and 3, 1; the result is sorted and keeps the repeated 3
  // once.
  EXPECT_EQ(s.keys.at(2), (std::vector<std::int32_t>{1, 3, 9}));  // entries of one frame add up
  // An entry without `down` still makes a key set for its frame; at() would throw if it did not.
  EXPECT_TRUE(s.keys.at(5).empty());
  ASSERT_TRUE(std::holds_alternative<MapImage>(s.map));
  World world;
  PlaceMap(world, std::get<MapImage>(s.map));
  EXPECT_EQ(world.Map.Get(3, 1), 3);  // Map(c, r) = tiles[r - 1][c - 1]
  EXPECT_EQ(world.Map.Get(1, 2), 4);
  EXPECT_EQ(world.Map.Get(3, 2), 255);
  EXPECT_EQ(world.Map.Get(0, 2), 0);
  EXPECT_EQ(world.MapWidth, 3);
}

TEST(ParseScenario, DefaultsToOneFrameAndNoMap) {
  const Scenario s = ParseScenario("{}");
  EXPECT_EQ(s.frames, 1);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(s.map));
}

TEST(JsonText, SortedMembersWithSpacedSeparators) {
  // nlohmann reads a braced list as an object when each element is a pair that starts with a
  // string, so {1, 2} stays an array.
  const nlohmann::json v = {{"b", {1, 2}}, {"a", nullptr}, {"c", {{"z", true}, {"y", "r\r\nq\""}}}};
  // The raw string holds its backslashes as such: the line break inside the value must come out as
  // escapes, not as real control characters.
  EXPECT_EQ(JsonText(v), R"({"a": null, "b": [1, 2], "c": {"y": "r\r\nq\"", "z": true}})");
}

// Keys reach the frame step one frame at a time.
TEST(RunFrames, KeyScriptFeedsEachFrame) {
  Scenario s = ParseScenario(R"({
    "map": {"width": 8, "height": 8, "tiles": [[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],
      [0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0]]},
    "tanks": [{"index": 1, "x": 112, "y": 112, "alive": true}],
    "players": [{"index": 1, "active": true, "keyUp": 1, "keyDown": 2, "keyLeft": 3, "keyRight": 4}],
    "keys": [{"frame": 1, "down": [4]}, {"frame": 3, "down": [4]}]})");
  World& world = s.world;
  PlaceMap(world, std::get<MapImage>(s.map));
  ScriptPlatform platform(s.keys);
  // Frames count from 1, and frames 2 and 4 have no entry in the script, so no key is down in
  // them. The 6 units from 112 to 118 belong to the two held frames; a key that stayed down would
  // carry the tank further.
  const RunOutcome outcome = RunFrames(world, platform, 4);
  EXPECT_EQ(outcome.frames, 4);
  EXPECT_FALSE(outcome.failure.has_value());
  EXPECT_EQ(world.TankTable(1).X, 118);  // right in frames 1 and 3 only
}

TEST(RunFrames, ErrorStopsTheCountAndCarriesTheReport) {
  // -32768 is the lowest 16-bit value, so the parser takes it, and the overflow appears only when
  // a frame computes with it.
  Scenario s = ParseScenario(R"({"map": {"width": 1, "height": 1, "tiles": [[0]]},
    "tanks": [{"index": 5, "alive": true, "reload2": -32768}]})");
  PlaceMap(s.world, std::get<MapImage>(s.map));
  ScriptPlatform platform(s.keys);
  const RunOutcome outcome = RunFrames(s.world, platform, 3);
  // The failing frame is not counted: the first of the three fails, which leaves 0 complete.
  EXPECT_EQ(outcome.frames, 0);
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure->number, 6);
  EXPECT_EQ(outcome.failure->report, "Run-time error 6: Overflow");
}

TEST(RunFrames, TracerErrorCarriesTheTracerReport) {
  World world;
  world.MapWidth = 2;  // sizes without a grid: the tracer reads a missing Map
  world.MapHeight = 2;
  KeyScript keys;
  ScriptPlatform platform(keys);
  const RunOutcome outcome = RunFrames(world, platform, 2);
  EXPECT_EQ(outcome.frames, 0);
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure->number, 9);
  EXPECT_NE(outcome.failure->report.find("Proc: AI_Trace_Route"), std::string::npos);
}

TEST(RunCommand, ExitStatusesOfFailures) {
  if (testing::AiTest().empty()) GTEST_SKIP();
  testing::TempDir dir;
  auto write = [&](const char* name, const std::string& text) {
    return dir.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  struct Case {
    const char* label;
    std::vector<std::string> args;
    int status;
    const char* err_part;
  };
  // Status 2 covers bad arguments, an unreadable scenario file and a refused member. A scenario
  // that parses but names a map file that cannot be loaded gives 1.
  const Case cases[] = {
      {"refused member", {"run", write("bad.json", R"({"tanks": [{"index": 2, "x": 1.5}]})")}, 2, "tanks[0].x"},
      {"missing scenario file", {"run", (dir.path() / "none.json").string()}, 2, "cannot read"},
      {"map file missing", {"run", write("nomap.json", R"({"map": "absent.map"})")}, 1, "Error "},
      {"no scenario given", {"run"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const testing::ProgramResult run = testing::RunAiTest(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.out.empty());
    // An empty err_part is found in any text, so the case without a scenario checks only the
    // status and the empty stdout.
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace vorlent
