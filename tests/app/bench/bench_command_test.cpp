// ai_test bench through the real program: formats, exit statuses, phases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "app/map/map_text.h"
#include "tests/app/run_ai_test.h"
#include "tests/support/output_lines.h"
#include "tests/support/this_process.h"
#include "tests/world/map_bytes.h"

namespace vorlent::testing {
namespace {

// ai_test with `args` split at blanks.
ProgramResult RunWords(const std::string& args) {
  // Extraction with >> drops runs of blanks and stops at the end, so an empty string gives no
  // words and starts the program without a command. A path placed in args must hold no blank, or
  // it arrives as two arguments.
  std::vector<std::string> words;
  std::istringstream in(args);
  for (std::string word; in >> word;) words.push_back(word);
  return RunAiTest(words);
}

// A folder with one map drawn as ASCII rows.
struct MapFile {
  // Must stay above path: members are initialised in the order they are declared, and the
  // initialiser of path already writes into dir.
  TempDir dir;
  std::string path;
  explicit MapFile(const char* text) : path(dir.Write("arena.map", EncodeMapFile(ParseMapText(text)))) {}
};

// The wall all round keeps the route wave from running over the edge of the grid, which ends the
// bench with error 9 and status 3. The summaries below name this map by its size, 6x5.
const char* const kRing =
    "author \"t\"\n"
    "size 6 5\n"
    "tiles chars\n"
    "######\n"
    "#....#\n"
    "#.#..#\n"
    "#....#\n"
    "######\n";

TEST(BenchCommand, PrintsOneFigureASecondThenASummaryThatAddsThemUp) {
  const MapFile map(kRing);
  const ProgramResult result = RunWords("bench --seconds 2 --map " + map.path);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = OutputLines(result.out);
  // Two figures and the summary; the indices 0 to 2 used below rest on this check.
  ASSERT_EQ(lines.size(), 3u) << result.out;
  long long sum = 0;
  for (int i = 0; i < 2; ++i) {
    // Allows a bare 0 but no leading zero, sign or stray blank. It must come before stoll, which
    // throws on text that is no number. Since a single second may count 0 frames, only the sum has
    // to be positive.
    ASSERT_TRUE(std::regex_match(lines[i], std::regex("0|[1-9][0-9]*"))) << '"' << lines[i] << '"';
    sum += std::stoll(lines[i]);
  }
  EXPECT_GT(sum, 0);
  // With an even count the median is the mean of the two middle figures, so 100 and 103 give
  // 101.5. That optional .5 is capture group 2, which puts min in group 3, max in 4 and
  // steadyMedian in 5. One second is left after the warm-up, too few for a spread, hence the
  // dashes.
  const std::regex summary(
      "frames ([0-9]+) seconds 2 median [0-9]+(\\.5)? min ([0-9]+) max ([0-9]+) map 6x5 warmup 1 steadyMedian "
      "([0-9]+) iqr - cv - ci95 - \\(too few seconds after warm-up\\)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[2], match, summary)) << lines[2];
  EXPECT_EQ(std::stoll(match[1]), sum) << "--seconds ends right at the last figure";
  EXPECT_EQ(std::stoll(match[3]), std::min(std::stoll(lines[0]), std::stoll(lines[1])));
  EXPECT_EQ(std::stoll(match[4]), std::max(std::stoll(lines[0]), std::stoll(lines[1])));
  EXPECT_EQ(match[5], lines[1]) << "the one steady second is the second figure";
}

// Ctrl-C (on Windows Ctrl-Break, which a test can send to one process)
// ends an endless run with the summary of the seconds it ran.
TEST(BenchCommand, AnInterruptEndsTheRunWithItsSummary) {
  // This test builds its own argument list and does not go through RunAiTest, so it has to look
  // for the program's path itself.
  if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST is not set";
  const MapFile map(kRing);
  bool interrupted = false;
  const ProgramResult result =
      RunProgramInterrupted({AiTest(), "bench", "--map", map.path}, std::chrono::milliseconds(2500), &interrupted);
  if (!interrupted) {
    GTEST_SKIP() << "no interrupt could be sent: Wine started from a shell has no Windows console, and "
                    "GenerateConsoleCtrlEvent fails there; Windows sends the Ctrl-Break";
  }
  ASSERT_EQ(result.status, 0) << result.err;
  // Whole seconds, then the summary. How many whole seconds ran before the
  // interrupt depends on how long the program took to start (a sanitizer
  // build on a busy machine takes more than one), so the test counts them.
  const std::vector<std::string> lines = OutputLines(result.out);
  // At most two whole seconds fit into the 2.5 s before the interrupt, and the test asks for at
  // least one, so with the summary there are two or three lines.
  ASSERT_GE(lines.size(), 2u) << result.out;
  ASSERT_LE(lines.size(), 3u) << result.out;
  const std::size_t whole = lines.size() - 1;
  // An interrupted run gives its length to a tenth of a second. The part before the point must
  // equal the number of figures printed: after two figures, "seconds 2.4" matches and "seconds
  // 3.0" does not. The tail is left open because the steady values depend on how many seconds ran.
  const std::regex summary("frames ([0-9]+) seconds " + std::to_string(whole) +
                           "\\.[0-9] median [0-9.]+ min [0-9]+ max [0-9]+ map 6x5 .*");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines.back(), match, summary)) << lines.back();
  long long seconds_frames = 0;
  for (std::size_t i = 0; i < whole; ++i) seconds_frames += std::stoll(lines[i]);
  EXPECT_GE(std::stoll(match[1]), seconds_frames) << "the part second counts too";
}

TEST(BenchCommand, JsonLinesParseAndThePhasesAddUpToTheFrameTime) {
  const MapFile map(kRing);
  const ProgramResult result = RunWords("bench --seconds 2 --json --phases --map " + map.path);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = OutputLines(result.out);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  long long sum = 0;
  for (int i = 0; i < 2; ++i) {
    // Every line is a JSON document of its own, so each is parsed alone; malformed text throws and
    // fails the test. Seconds are numbered from 1.
    const nlohmann::json second = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(second.at("second"), i + 1);
    sum += second.at("frames").get<long long>();
  }
  const nlohmann::json summary = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(summary.at("frames"), sum);
  EXPECT_EQ(summary.at("seconds"), 2);
  const nlohmann::json& map_json = summary.at("map");
  EXPECT_EQ(map_json.at("width"), 6);
  EXPECT_EQ(map_json.at("height"), 5);
  EXPECT_EQ(map_json.at("path"), map.path);
  EXPECT_TRUE(std::regex_match(map_json.at("digest").get<std::string>(), std::regex("[0-9a-f]{8}"))) << map_json;
  // Where the figures were taken, member by member.
  const nlohmann::json& context = summary.at("context");
  std::vector<std::string> members;
  // The plain json type sorts the members of an object by name, so the printed order can be seen
  // only by parsing the line again as ordered_json.
  const nlohmann::ordered_json in_order = nlohmann::ordered_json::parse(lines[2]);
  for (const auto& [key, value] : in_order.at("context").items()) members.push_back(key);
  // Comparing whole lists checks the order as well as the names: a member that is added, dropped
  // or moved fails here.
  EXPECT_EQ(members, (std::vector<std::string>{"version", "commit", "buildType", "tracer", "cpu", "governor", "load",
                                               "pinned", "date"}));
  EXPECT_TRUE(std::regex_match(context.at("version").get<std::string>(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
  EXPECT_TRUE(context.at("commit").is_null() || context.at("commit").is_string());
  EXPECT_FALSE(context.at("buildType").get<std::string>().empty());
  EXPECT_TRUE(context.at("pinned").is_null()) << "no --pin";
  // The member holds the name of the tracer that ran, not the word auto. A tracer asked for by
  // name, such as frontier in the --pin test, is reported under that name.
  EXPECT_TRUE(context.at("tracer") == "avx512" || context.at("tracer") == "gfni" || context.at("tracer") == "avx2" ||
              context.at("tracer") == "plain")
      << "what auto runs on this CPU";
  // The null test has to come first, because get<double> throws on null.
  EXPECT_TRUE(context.at("load").is_null() || context.at("load").get<double>() >= 0);
  // Checks the shape of a UTC time, not its ranges: month 19 would pass. Seconds may begin with 6,
  // which leaves room for a leap second.
  EXPECT_TRUE(std::regex_match(context.at("date").get<std::string>(),
                               std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]Z")));
  for (const char* key : {"median", "min", "max", "frameNs"}) EXPECT_TRUE(summary.contains(key)) << key;
  const nlohmann::json& phases = summary.at("phases");
  double ns = 0, share = 0;
  for (const char* phase : {"keys", "upkeep", "bullets", "routes", "yield"}) {
    // The presence check must stop the test here, since operator[] on a const json object may not
    // be used with a missing key.
    ASSERT_TRUE(phases.contains(phase)) << phase;
    ns += phases[phase].at("ns").get<double>();
    share += phases[phase].at("share").get<double>();
  }
  EXPECT_NEAR(share, 1.0, 1e-9);
  // The tolerance is one millionth of the sum, so it grows with the times; the shares are
  // fractions near 1 and can take a fixed one.
  EXPECT_NEAR(ns, phases.at("total").at("ns").get<double>(), 1e-6 * ns);
  const double frame_ns = summary.at("frameNs").get<double>();
  // A wider margin than for the total: with a frameNs of 1000, the phases may add up to anything
  // from 900 to 1100.
  EXPECT_NEAR(ns, frame_ns, 0.1 * frame_ns) << "the phases cover the frame";
}

TEST(BenchCommand, PhasesInTextComeAfterTheSummary) {
  const MapFile map(kRing);
  const ProgramResult result = RunWords("bench --seconds 1 --phases --map " + map.path);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = OutputLines(result.out);
  // One figure, the summary, five phases and the total. The phases therefore stand at indices 2 to
  // 6, in the fixed order of names, and the total at 7.
  ASSERT_EQ(lines.size(), 8u) << result.out;
  EXPECT_EQ(lines[1].rfind("frames ", 0), 0u);
  const char* names[] = {"keys", "upkeep", "bullets", "routes", "yield"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(std::regex_match(lines[2 + i],
                                 std::regex(std::string("phase ") + names[i] + " [0-9]+\\.[0-9] ns [0-9]+\\.[0-9]%")))
        << lines[2 + i];
  }
  EXPECT_TRUE(std::regex_match(lines[7], std::regex("phases total [0-9.]+ ns measured [0-9.]+ ns"))) << lines[7];
}

TEST(BenchCommand, RefusesBadArgumentsWithOneLineAndStatusTwo) {
  // In turn: zero, a negative number, no number, a missing value, an unknown option and a stray
  // word. No map is named, so the refusal must come from the arguments.
  for (const char* args : {"--seconds 0", "--seconds -3", "--seconds x", "--seconds", "--bogus", "extra"}) {
    const ProgramResult result = RunWords(std::string("bench ") + args);
    EXPECT_EQ(result.status, 2) << args;
    EXPECT_TRUE(result.out.empty()) << args;
    EXPECT_EQ(OutputLines(result.err).size(), 1u) << args << ": " << result.err;
  }
}

TEST(BenchCommand, PinRunsOnAnAllowedCpuAndRefusesOneThatDoesNotExist) {
  const MapFile map(kRing);
  const ProgramResult pinned =
      RunWords("bench --seconds 1 --json --pin " + std::to_string(SomeAllowedCpu()) + " --map " + map.path);
  ASSERT_EQ(pinned.status, 0) << pinned.err;
  const std::vector<std::string> lines = OutputLines(pinned.out);
  ASSERT_EQ(lines.size(), 2u) << "warnings stay off stdout: " << pinned.out;
  EXPECT_EQ(nlohmann::json::parse(lines[1]).at("context").at("pinned"), SomeAllowedCpu());
  const ProgramResult chosen = RunWords("bench --seconds 1 --json --tracer frontier --map " + map.path);
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  // Using at(1) turns a missing summary line into an exception instead of a read past the end of
  // the list.
  EXPECT_EQ(nlohmann::json::parse(OutputLines(chosen.out).at(1)).at("context").at("tracer"), "frontier");
  for (const char* cpu : {"4096", "100000", "-1"}) {
    // The map is a good one, so the CPU number is the only reason to refuse, and the message must
    // quote it, as in "--pin 4096: no CPU".
    const ProgramResult refused = RunWords(std::string("bench --seconds 1 --pin ") + cpu + " --map " + map.path);
    EXPECT_EQ(refused.status, 2) << cpu;
    EXPECT_TRUE(refused.out.empty()) << cpu;
    EXPECT_EQ(OutputLines(refused.err).size(), 1u) << refused.err;
    EXPECT_NE(refused.err.find(std::string("--pin ") + cpu + ": no CPU"), std::string::npos) << refused.err;
  }
}

TEST(BenchCommand, JsonSummaryLeavesTheWarmUpOutOfTheNewMembers) {
  const MapFile map(kRing);
  const ProgramResult result = RunWords("bench --seconds 2 --json --map " + map.path);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = OutputLines(result.out);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  const nlohmann::json summary = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(summary.at("warmup"), 1);
  // Of two seconds the first is warm-up, so the steady median is simply the second figure.
  EXPECT_EQ(summary.at("steadyMedian"), nlohmann::json::parse(lines[1]).at("frames"));
  // These nulls are the JSON form of the dashes in the text summary. A member left out altogether
  // would throw in at() and not pass as null.
  for (const char* key : {"iqr", "cv", "ci95"}) EXPECT_TRUE(summary.at(key).is_null()) << key;
}

TEST(BenchCommand, AMapThatDoesNotLoadGivesTheLoadersMessageAndStatusOne) {
  TempDir dir;
  // The err pattern covers the first line with its newline. The map without its tile byte is
  // reported with an empty message, the other two with some text after "Error ".
  const struct {
    const char* what;
    std::string path;
    const char* err;
  } cases[] = {
      {"missing", (dir.path() / "none.map").string(), "^Error .+\n"},
      {"short", dir.Write("short.map", testing::MapBytes(1, 1, "", {})), "^Error \n"},
      {"a folder", dir.path().string(), "^Error .+\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = RunWords("bench --seconds 1 --map " + c.path);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_TRUE(result.out.empty()) << c.what;
    // The loader's line as it is, then one line naming the command and the file.
    const std::size_t first = result.err.find('\n') + 1;
    // If stderr held no newline, npos + 1 would wrap to 0, leaving an empty piece that matches
    // none of the patterns.
    EXPECT_TRUE(std::regex_match(result.err.substr(0, first), std::regex(c.err))) << c.what << ": " << result.err;
    EXPECT_EQ(result.err.substr(first).rfind("ai_test bench: cannot load the map " + c.path, 0), 0u) << result.err;
    // The next newline after the first line must be the last character, so exactly one further
    // line follows.
    EXPECT_EQ(result.err.find('\n', first), result.err.size() - 1) << result.err;
  }
}

TEST(BenchCommand, TheTracersErrorEndsTheBenchWithItsReportAndStatusThree) {
  // The right and bottom sides are open, so the wave can reach the edge of the map, where the
  // tracer raises error 9.
  const MapFile map("author \"t\"\nsize 4 3\ntiles chars\n##..\n#...\n....\n");
  const ProgramResult result = RunWords("bench --seconds 5 --map " + map.path);
  EXPECT_EQ(result.status, 3);
  // The error comes before the first second is over, so not even one figure is printed.
  EXPECT_TRUE(result.out.empty()) << result.out;
  EXPECT_NE(result.err.find("Error 9: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\r\nModule: mdlAI\r\nProc: AI_Trace_Route"), std::string::npos) << result.err;
}

// Three seconds of the map beside the program, line by line as documented;
// every line ends with LF alone, on every system.
TEST(BenchCommand, RunsTheDefaultMapBesideTheProgram) {
  const ProgramResult result = RunWords("bench --seconds 3");
  ASSERT_EQ(result.status, 0) << result.err;
  // Looks at the raw output, before it is split into lines.
  EXPECT_EQ(result.out.find('\r'), std::string::npos);
  const std::vector<std::string> lines = OutputLines(result.out);
  ASSERT_EQ(lines.size(), 4u) << result.out;
  long long sum = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(std::regex_match(lines[i], std::regex("0|[1-9][0-9]*"))) << '"' << lines[i] << '"';
    sum += std::stoll(lines[i]);
  }
  // Three seconds less one of warm-up leave two, so here steadyMedian can end in .5 too: steady
  // figures of 100 and 103 give 101.5. Two are still too few for the spread.
  const std::regex summary(
      "frames ([0-9]+) seconds 3 median [0-9]+(\\.5)? min [0-9]+ max [0-9]+ map 20x15 warmup 1 steadyMedian "
      "[0-9]+(\\.5)? iqr - cv - ci95 - \\(too few seconds after warm-up\\)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[3], match, summary)) << lines[3];
  EXPECT_EQ(std::stoll(match[1]), sum);
}

TEST(WindowCommand, WithoutADisplayPrintsHowToRunTheBenchAndExitsTwo) {
  // The child inherits this environment, so the variables must be gone before it starts.
  // QT_QPA_PLATFORM counts as well, because it can select a Qt platform that needs no display. The
  // objects are named so that they last until the end of the test.
  const UnsetEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), platform("QT_QPA_PLATFORM");
  const ProgramResult result = RunWords("");
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.out.empty());
  EXPECT_NE(result.err.find("ai_test bench --seconds 10"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vorlent::testing
