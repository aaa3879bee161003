// Inputs as deep and as long as the limits allow, and beyond them, through
// the real program: refused in one short line, read in time and memory
// that grow with the input's size and no faster.
#include <chrono>
#include <string>

#include "app/cli/exit_status.h"
#include "tests/app/bad_input.h"
#include "tests/support/case_count.h"

namespace vorlent {
namespace {

using testing::AiTest;
using testing::BadInput;
using testing::ExpectRows;
using testing::Fixtures;
using testing::ProgramResult;
using testing::RunOptions;

constexpr std::size_t kMiB = std::size_t{1} << 20;

RunOptions Limited(std::chrono::seconds time, std::size_t memory) {
  RunOptions options;
  options.timeout = time;
  if (testing::kMemoryLimitsWork) options.memory_limit = memory;
  return options;
}

// `levels` objects or arrays one inside the other.
std::string Nested(std::size_t levels, bool objects) {
  std::string text;
  for (std::size_t k = 0; k < levels; ++k) text += objects ? "{\"a\": " : "[";
  text += "1";
  for (std::size_t k = 0; k < levels; ++k) text += objects ? "}" : "]";
  return text;
}

// A recorded session: `frames` frames on a two-tile map, a key held in each.
std::string Session(int frames) {
  std::string text =
      R"({"map": {"width": 2, "height": 1, "tiles": [[0, 0]]}, "frames": )" + std::to_string(frames) + R"(, "keys": [)";
  for (int f = 1; f <= frames; ++f)
    text += (f == 1 ? "" : ", ") + std::string(R"({"frame": )") + std::to_string(f) + R"(, "down": [39]})";
  return text + "]}";
}

class BoundedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  }
  void Row(const std::string& label, const std::string& name, const std::string& text, const std::string& says,
           RunOptions options = Limited(std::chrono::seconds(60), 1024 * kMiB)) {
    fx.WriteText(name, text);
    rows.push_back(BadInput{label, {"run", "@" + name}, kExitBadArguments, says, options});
  }
  void TearDown() override {
    if (!rows.empty()) ExpectRows(fx, rows);
  }
  Fixtures fx;
  std::vector<BadInput> rows;
};

// The depth is bounded as the text is read, so a deep member costs neither
// stack nor memory growing faster than its length (a path kept per level
// made 30,000 levels cost 1.6 GB).
TEST_F(BoundedInput, DeepScenariosAreRefusedNamingTheLimit) {
  // At the limit the scenario is judged as usual: "speed" is no member.
  Row("63 levels inside the scenario", "at-limit.json", "{\"speed\": " + Nested(63, false) + "}",
      "speed: unknown member");
  Row("64 levels inside it", "beyond.json", "{\"speed\": " + Nested(64, false) + "}",
      "nested deeper than 64 levels at line 1, column 74");
  Row("30,000 arrays", "arrays.json", "{\"speed\": " + Nested(30000, false) + "}", "nested deeper than 64 levels");
  Row("30,000 objects", "objects.json", "{\"speed\": " + Nested(30000, true) + "}", "nested deeper than 64 levels");
  Row("deep keys", "keys.json", "{\"keys\": [{\"frame\": 1, \"down\": " + Nested(100000, false) + "}]}",
      "nested deeper than 64 levels");
  // The difference printer once ran out of stack on a deep expected state.
  fx.WriteText("deep-state.json", "{\"frames\": " + Nested(100000, false) + "}");
  rows.push_back({"a deep --expect state",
                  {"run", "@good.json", "--expect", "@deep-state.json"},
                  kExitBadArguments,
                  "deep-state.json: not a state as run prints it: nested deeper than 64 levels",
                  Limited(std::chrono::seconds(60), 1024 * kMiB)});
}

// Every refusal is one line of a few hundred bytes, however long the piece
// of input it names (ExpectRows checks the line's length).
TEST_F(BoundedInput, LongInputIsCutInTheErrorLine) {
  const std::string ten_mb(10'000'000, '7');
  Row("a 10 MB number", "number.json", "{\"frames\": " + ten_mb + "e9999}", "number overflow parsing '7777");
  Row("a 10 MB member name", "name.json", "{\"" + ten_mb + "\": 1}", "...: unknown member");
  Row("a 10 MB name in a record", "record.json", "{\"tanks\": [{\"index\": 1, \"" + ten_mb + "\": 1}]}",
      "tanks[0].777");
  Row("a 10 MB name given twice", "twice.json", "{\"" + ten_mb + "\": 1, \"" + ten_mb + "\": 2}", "...: given twice");
  Row("a 10 MB broken literal", "literal.json", "{\"frames\": t" + ten_mb + "}", "not valid JSON at line 1, column 13");
  Row("a 10 MB string cut by a control byte", "string.json", "{\"frames\": \"" + ten_mb + "\x01\"}",
      "not valid JSON at line 1, column 10000013");
  // Escaped, each byte takes four: the bound holds for what is shown.
  Row("a name of 5,000 backslashes", "backslashes.json", "{\"" + std::string(10000, '\\') + "\": 1}", "\\x5C\\x5C");
  Row("a broken name of 5,000 line breaks", "breaks.json", "{\"" + std::string(5000, '\n') + "\": 1}",
      "not valid JSON at line 1, column 3");
  std::string deep_names;
  for (int level = 0; level < 60; ++level) deep_names += "{\"" + std::string(1000, 'a' + level % 26) + "\": ";
  deep_names += "{\"x\": 1, \"x\": 2}" + std::string(60, '}');
  Row("a member given twice under 60 long names", "deep-names.json", deep_names, "...");
  fx.WriteText("name-state.json", "{\"" + ten_mb + "\": 1}");
  rows.push_back({"a 10 MB member in the expected state",
                  {"run", "@good.json", "--expect", "@name-state.json"},
                  kExitStateDiffers,
                  "ai_test run: the state differs in " + std::string(64, '7') + "..., bullets, error, frames, ",
                  Limited(std::chrono::seconds(60), 1024 * kMiB)});
}

// A long path is named by its start and its end (the file's name).
TEST_F(BoundedInput, LongPathsAreCutInTheErrorLine) {
  const std::string path = "/tmp/" + std::string(3000, 'p') + "/end.json";
  const RunOptions quick = Limited(std::chrono::seconds(20), 1024 * kMiB);
  rows.push_back({"map show", {"map", "show", path}, kExitLoadFailed, "pp...pp", quick});
  rows.push_back({"run", {"run", path}, kExitBadArguments, "p/end.json: File name too long", quick});
  RunOptions table_aside = quick;  // the sweep's table still goes to stdout
  table_aside.stdout_path = "/dev/null";
  rows.push_back({"sweep", {"sweep", path, "--seconds", "1"}, kExitLoadFailed, "ai_test sweep: /tmp/pp", table_aside});
}

// Time and memory that grow with the text's length alone: the reader that
// rescanned the parent array after every object took 11 s for 300,000
// frames and four times as long for twice as many. A ratio of two runs in
// the same test, not a time.
TEST_F(BoundedInput, ALongSessionIsReadInTimeGrowingWithItsLength) {
  // The keys are read as they come, not kept as a whole: 400,000 frames
  // (11 MB) in 224 MiB of address space, of which the program's libraries
  // take about 100 (kept whole, they took more than 300).
  const auto seconds = [&](const std::string& name, int frames) {
    const std::string path = fx.WriteText(name, Session(frames));
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult run =
        testing::RunProgramWith({AiTest(), "run", path}, Limited(std::chrono::seconds(300), 224 * kMiB));
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 300);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // Each run is timed twice and the faster kept, against a busy machine.
  // The sanitizer run takes a quarter of the frames: it spends its time in
  // the frames, not in their reading.
  const int short_frames = testing::Cases(50'000), long_frames = 8 * short_frames;
  const double short_run = std::min(seconds("short.json", short_frames), seconds("short.json", short_frames));
  const double long_run = std::min(seconds("long.json", long_frames), seconds("long.json", long_frames));
  // Linear: about 8 times as long; the rescanning reader took 60 times.
  EXPECT_LT(long_run, 20 * std::max(short_run, 0.05))
      << short_run << " s for " << short_frames << " frames, " << long_run << " s for " << long_frames;
}

// A 40 MB expected state of a map one tile wide (a row per tile) once took
// 22 times its size; now rows of bytes cost a byte a tile.
TEST_F(BoundedInput, ALargeExpectedStateTakesASmallMultipleOfItsSize) {
  if (!testing::kMemoryLimitsWork) GTEST_SKIP() << "no memory limit under AddressSanitizer";
  std::string tiles;
  constexpr int kRows = 8'000'000;
  tiles.reserve(5 * kRows + 2);
  for (int r = 0; r < kRows; ++r) tiles += r == 0 ? "[0]" : ", [0]";
  fx.WriteText("narrow-state.json",
               "{\"map\": {\"height\": " + std::to_string(kRows) + ", \"tiles\": [" + tiles + "], \"width\": 1}}");
  // The program's own libraries take about 100 MB of address space; the
  // state's text 40 MB, read whole.
  rows.push_back({"a 40 MB state",
                  {"run", "@good.json", "--expect", "@narrow-state.json"},
                  kExitStateDiffers,
                  "ai_test run: the state differs in bullets",
                  Limited(std::chrono::seconds(120), 320 * kMiB)});
}

}  // namespace
}  // namespace vorlent
