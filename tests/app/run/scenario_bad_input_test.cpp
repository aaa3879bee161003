// Hostile scenarios for `ai_test run`: for every member a value of the wrong
// type, and for every number one outside its range, each refused with exit
// status 2 and an error line that names the member.
#include <nlohmann/json.hpp>

#include "app/cli/exit_status.h"
#include "tests/app/bad_input.h"

namespace vorlent {
namespace {

using nlohmann::json;
using testing::AiTest;
using testing::BadInput;
using testing::ExpectRows;
using testing::Fixtures;

// The kind picks the bad values a member is tried with. kInt16 takes -32768 to 32767, kIndex takes
// 1 up to the table's last index, and kBool has no range to leave.
enum class Kind { kInt16, kBool, kIndex };

struct MemberOf {
  const char* name;
  Kind kind;
};

// One valid record of each table, and which of its members are what.
struct TableOf {
  // Used both as the member name in the scenario and as the start of the path the error must name,
  // as in "tanks[1].x".
  const char* table;
  // The highest index the table accepts; OutOfRange tries the one after it, 13 for tanks and 101
  // for bullets.
  int last_index;
  json record;
  // The tanks record also has timers, which is left out here because an array fits none of the
  // kinds; TimersKeysAndTopLevelMembers covers it.
  std::vector<MemberOf> members;
};

// The records must stay valid as a whole, so that the one member a test overwrites is the only
// fault and the error cannot name another. Their index is 2 to leave 1 free for the good record
// placed before them. A member added to a record needs an entry in its members list too, or no bad
// value is tried on it.
std::vector<TableOf> Tables() {
  return {
      {"tanks",
       12,
       {{"index", 2},
        {"x", 48},
        {"y", 48},
        {"timers", {0, 0, 0}},
        {"direction", 0},
        {"frags", 0},
        {"team", 0},
        {"alive", false},
        {"reload1", 0},
        {"reload2", 0},
        {"respawnTimer", 0},
        {"spawnX", 0},
        {"spawnY", 0},
        {"stepPhase", 0}},
       {{"index", Kind::kIndex},
        {"x", Kind::kInt16},
        {"y", Kind::kInt16},
        {"direction", Kind::kInt16},
        {"frags", Kind::kInt16},
        {"team", Kind::kInt16},
        {"alive", Kind::kBool},
        {"reload1", Kind::kInt16},
        {"reload2", Kind::kInt16},
        {"respawnTimer", Kind::kInt16},
        {"spawnX", Kind::kInt16},
        {"spawnY", Kind::kInt16},
        {"stepPhase", Kind::kInt16}}},
      {"players",
       12,
       {{"index", 2},
        {"active", false},
        {"keyUp", 38},
        {"keyDown", 40},
        {"keyLeft", 37},
        {"keyRight", 39},
        {"heldKey", 0},
        {"keyFire", 32}},
       {{"index", Kind::kIndex},
        {"active", Kind::kBool},
        {"keyUp", Kind::kInt16},
        {"keyDown", Kind::kInt16},
        {"keyLeft", Kind::kInt16},
        {"keyRight", Kind::kInt16},
        {"heldKey", Kind::kInt16},
        {"keyFire", Kind::kInt16}}},
      {"bullets",
       100,
       {{"index", 2}, {"active", false}, {"x", 10}, {"y", 10}, {"direction", 0}, {"owner", 1}, {"weapon", 1}},
       {{"index", Kind::kIndex},
        {"active", Kind::kBool},
        {"x", Kind::kInt16},
        {"y", Kind::kInt16},
        {"direction", Kind::kInt16},
        {"owner", Kind::kInt16},
        {"weapon", Kind::kInt16}}},
  };
}

// Values of the wrong type for each kind of member.
std::vector<json> WrongTypes(Kind kind) {
  // 1 and "true" are here because a lenient reader might convert them to a bool.
  if (kind == Kind::kBool) return {1, "true", nullptr, json::array()};
  // 1.5 must be refused rather than rounded, and true must not pass as 1.
  return {"7", 1.5, true, nullptr, json::object()};
}

// Values of the right type outside the member's range.
std::vector<json> OutOfRange(Kind kind, int last_index) {
  // Indexes count from 1, so 0 is already outside.
  if (kind == Kind::kIndex) return {0, -1, last_index + 1, 32768};
  // Each value would turn into a valid one if it were narrowed before the check: in 16 bits 32768
  // becomes -32768, -32769 becomes 32767, 4294967296 (2 to the 32nd) becomes 0, and the largest
  // unsigned 64-bit value becomes -1.
  if (kind == Kind::kInt16) return {32768, -32769, 4294967296LL, 18446744073709551615ULL};
  // Both bools are valid, so nothing of the right type is out of range.
  return {};
}

// The test bodies only write files and collect rows; the program is run on them in TearDown. A
// failure is therefore reported after the body has ended, and the row's label has to tell which
// case it was.
class ScenarioBadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  }
  // A row: the scenario in a file of its own, which `run` must refuse with
  // an error naming `member`.
  void Refused(const std::string& label, const std::string& text, const std::string& member,
               int exit = kExitBadArguments) {
    // The row count makes the name unique, as every call adds one row. The files must not
    // overwrite each other, because they are all read later, in TearDown.
    const std::string name = "scenario-" + std::to_string(rows.size()) + ".json";
    fx.WriteText(name, text);
    rows.push_back(BadInput{label, {"run", "@" + name}, exit, member});
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp has skipped the test; the rows are then empty and
    // nothing is run.
    if (!rows.empty()) ExpectRows(fx, rows);
  }
  // The same object that wrote the scenario files is handed to ExpectRows along with the rows that
  // name them.
  Fixtures fx;
  std::vector<BadInput> rows;
};

// The record at fault is the second of its table, so the member path must
// count from 0: tanks[1].x.
TEST_F(ScenarioBadInput, EveryRecordMemberOfTheWrongTypeOrRange) {
  // For tanks this makes 117 rows: 9 bad values for the index, 4 for the bool, 9 for each of the
  // 11 16-bit members, and the 5 faults of whole records below.
  for (const TableOf& t : Tables()) {
    json first = t.record;
    // The good record takes index 1 and the bad one keeps 2, so a repeated index cannot be the
    // error that is found first.
    first["index"] = 1;
    for (const MemberOf& m : t.members) {
      std::vector<json> values = WrongTypes(m.kind);
      for (const json& v : OutOfRange(m.kind, t.last_index)) values.push_back(v);
      for (const json& v : values) {
        json bad = t.record;
        bad[m.name] = v;
        const json scenario = {{t.table, {first, bad}}};
        const std::string path = std::string(t.table) + "[1]." + m.name;
        Refused(path + " = " + v.dump(), scenario.dump(), path);
      }
    }
    // From here on each row breaks the record or the table as a whole. The inner braces around a
    // single record make an array of one, hence the [0] in these paths.
    json extra = t.record;
    extra["speed"] = 1;
    Refused(std::string(t.table) + ": unknown member", json{{t.table, {extra}}}.dump(),
            std::string(t.table) + "[0].speed");
    // The index is required, and the error names the missing member by the path it would have had.
    json no_index = t.record;
    no_index.erase("index");
    Refused(std::string(t.table) + ": no index", json{{t.table, {no_index}}}.dump(),
            std::string(t.table) + "[0].index");
    // The first use of an index stands; the second record is the one at fault.
    Refused(std::string(t.table) + ": index twice", json{{t.table, {t.record, t.record}}}.dump(),
            std::string(t.table) + "[1].index");
    // Without the inner braces the table is the record object itself, so the path stops at the
    // table's name.
    Refused(std::string(t.table) + " not an array", json{{t.table, t.record}}.dump(), t.table);
    Refused(std::string(t.table) + ": record not an object", json{{t.table, {5}}}.dump(), std::string(t.table) + "[0]");
  }
}

TEST_F(ScenarioBadInput, TimersKeysAndTopLevelMembers) {
  // Each text is paired with the path its error must contain. The limits are tried one step
  // outside: frames at -1 and at 2147483648, just past a signed 32-bit number, a key's frame at 0,
  // as frames count from 1, and timers and key codes at 32768. A map may be an object or a file
  // path, so 5 and true are neither.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"tanks": [{"index": 1, "timers": 5}]})", "tanks[0].timers"},
      {R"({"tanks": [{"index": 1, "timers": [0, 0]}]})", "tanks[0].timers"},
      {R"({"tanks": [{"index": 1, "timers": [0, "a", 0]}]})", "tanks[0].timers[1]"},
      {R"({"tanks": [{"index": 1, "timers": [0, 0, 32768]}]})", "tanks[0].timers[2]"},
      {R"({"frames": "many"})", "frames"},
      {R"({"frames": -1})", "frames"},
      {R"({"frames": 1.5})", "frames"},
      {R"({"frames": 2147483648})", "frames"},
      {R"({"ownerImmune": 1})", "ownerImmune"},
      {R"({"map": 5})", "map"},
      {R"({"map": true})", "map"},
      {R"({"keys": true})", "keys"},
      {R"({"keys": [{"down": [65]}]})", "keys[0].frame"},
      {R"({"keys": [{"frame": 0, "down": [65]}]})", "keys[0].frame"},
      {R"({"keys": [{"frame": "1", "down": [65]}]})", "keys[0].frame"},
      {R"({"keys": [{"frame": 1, "down": 65}]})", "keys[0].down"},
      {R"({"keys": [{"frame": 1, "down": [65, "B"]}]})", "keys[0].down[1]"},
      {R"({"keys": [{"frame": 1, "down": [65, 32768]}]})", "keys[0].down[1]"},
      {R"({"keys": [{"frame": 1, "up": [65]}]})", "keys[0].up"},
      {R"({"speed": 3})", "speed"},
  };
  for (const auto& [text, member] : cases) Refused(text, text, member);
}

TEST_F(ScenarioBadInput, MapObjects) {
  // The path shows how deep the fault lies. One row for a height of 2 is a fault of map.tiles, a
  // row of one cell for a width of 2 is a fault of map.tiles[0], and a cell outside 0 to 255 is
  // named by row, then column. A negative size is reported as the size, not as a mismatch with the
  // tiles.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"map": {"width": "2", "height": 1, "tiles": [[0, 0]]}})", "map.width"},
      {R"({"map": {"width": 2, "height": null, "tiles": [[0, 0]]}})", "map.height"},
      {R"({"map": {"width": -1, "height": 1, "tiles": [[]]}})", "map.width"},
      {R"({"map": {"width": 1, "height": -2, "tiles": []}})", "map.height"},
      {R"({"map": {"width": 32768, "height": 0, "tiles": []}})", "map.width"},
      {R"({"map": {"width": 2, "height": 1, "tiles": 0}})", "map.tiles"},
      {R"({"map": {"width": 2, "height": 2, "tiles": [0, 0]}})", "map.tiles[0]"},
      {R"({"map": {"width": 2, "height": 2, "tiles": [[0, 0]]}})", "map.tiles"},
      {R"({"map": {"width": 2, "height": 1, "tiles": [[0]]}})", "map.tiles[0]"},
      {R"({"map": {"width": 2, "height": 1, "tiles": [[0, 256]]}})", "map.tiles[0][1]"},
      {R"({"map": {"width": 2, "height": 1, "tiles": [[0, -1]]}})", "map.tiles[0][1]"},
      {R"({"map": {"width": 2, "height": 1, "tiles": [[0, "3"]]}})", "map.tiles[0][1]"},
      {R"({"map": {"width": 2, "height": 1}})", "map.tiles"},
      {R"({"map": {"width": 1, "height": 1, "tiles": [[0]], "depth": 1}})", "map.depth"},
  };
  for (const auto& [text, member] : cases) Refused(text, text, member);
}

TEST_F(ScenarioBadInput, TextThatIsNotAScenario) {
  // Here the second text is part of the message instead of a member path. In the last case the
  // reader skips the leading byte order mark and accepts {}, so the stray byte after it is what
  // makes the text invalid.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "not valid JSON"},
      {"{", "not valid JSON"},
      {"[1, 2]", "not a JSON object"},
      {"{\"frames\": 1e9999}", "not valid JSON"},  // a number no double holds
      {"{\"fr\\u0000ames\": 1}", "unknown member"},
      {"{\"a\\nb\": 1}", "unknown member"},  // the name's line break must not break the line
      {"\xEF\xBB\xBF{}\xFF", "not valid JSON"},
  };
  // Only the label is escaped: a plain dump throws on bytes that are not UTF-8, such as \xFF, and
  // replace avoids that. The file gets the raw text.
  for (const auto& [text, says] : cases)
    Refused(json(text).dump(-1, ' ', true, json::error_handler_t::replace), text, says);
}

// Text that the JSON reader would take in part: a member given twice at
// any level (the first value would be dropped), a NUL byte (the reader
// would stop there), a map path that is empty or holds a NUL.
TEST_F(ScenarioBadInput, InputThatWouldBeHalfRead) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"frames": 1, "frames": 2})", "frames: given twice"},
      {R"({"tanks": [{"index": 1, "x": 48, "x": 96}]})", "tanks[0].x: given twice"},
      {R"({"tanks": [{"index": 1}, {"index": 2, "y": 1, "y": 1}]})", "tanks[1].y: given twice"},
      {R"({"map": {"width": 1, "height": 1, "width": 1, "tiles": [[0]]}})", "map.width: given twice"},
      {R"({"keys": [{"frame": 1, "down": [65]}, {"frame": 2, "frame": 3}]})", "keys[1].frame: given twice"},
      {R"({"speed": {"a": 1, "a": 2}})", "speed.a: given twice"},
      {std::string("{\"frames\": 1}\0{\"frames\": \"x\"}", 29), "NUL byte at offset 13"},
      {std::string("{\"frames\"\0: 1}", 14), "NUL byte at offset 9"},
      {R"({"map": "good\u0000.map"})", "map: a file path with a NUL byte"},
      {R"({"map": ""})", "map: an empty file path"},
  };
  for (const auto& [text, says] : cases)
    Refused(json(text).dump(-1, ' ', true, json::error_handler_t::replace), text, says);
}

TEST_F(ScenarioBadInput, MapFilesAndScenarioFiles) {
  // These scenarios are well formed and fail only when the map they name is loaded, so the status
  // is kExitLoadFailed and not kExitBadArguments.
  Refused("map file missing", R"({"map": "missing.map"})", "Error ", kExitLoadFailed);
  Refused("map file is a directory", R"({"map": "dir.map"})", "Error ", kExitLoadFailed);
  Refused("map file of negative width", R"({"map": "negative.map"})", "Error ", kExitLoadFailed);
  Refused("map file too short", R"({"map": "short.map"})", "Error", kExitLoadFailed);
  // These rows are added directly because the fault lies in the command line or the scenario's
  // path, so there is no scenario text for Refused to write.
  rows.push_back({"scenario missing", {"run", "@missing.json"}, kExitBadArguments, "cannot read"});
  rows.push_back({"scenario is a directory", {"run", "@dir.map"}, kExitBadArguments, "cannot read"});
  rows.push_back({"no scenario named", {"run"}, kExitBadArguments, "SCENARIO"});
  // The error must name the surplus argument, b.json, and not the first file.
  rows.push_back({"two scenarios named", {"run", "@a.json", "@b.json"}, kExitBadArguments, "b.json"});
}

}  // namespace
}  // namespace vorlent
