// Instruction counts through the real program: bench --instructions, its
// figures into compare, and compare --run --instructions. They need
// valgrind (in the set-up's packages), which cannot run a sanitized build.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "app/map/map_text.h"
#include "sim/frame_phases.h"
#include "tests/app/run_ai_test.h"
#include "tests/support/output_lines.h"

namespace vorlent::testing {
namespace {

// These tests run the real program under valgrind and check that its instruction counts repeat
// exactly, split into frame phases that add up, and pass through compare and sweep unchanged. Each
// test runs a counting command, parses its JSON, then writes that output into the fixture's
// temporary folder and gives the file to compare, whose text, JSON, stderr and exit status are
// checked. Counts are compared for equality where the same work is done twice, and with a
// tolerance where figures are summed or divided. Expected line positions in the text output follow
// the order of kFramePhaseNames.
const char* const kRing = "author \"t\"\nsize 6 5\ntiles chars\n######\n#....#\n#.#..#\n#....#\n######\n";

class InstructionCounts : public ::testing::Test {
 protected:
  // A skip here returns at once and the test body does not run, so map_ is still empty in a
  // skipped test and is written only when counting can work. The checks go from the build, to the
  // program under test, to the tool.
  void SetUp() override {
#if defined(_WIN32)
    GTEST_SKIP() << "valgrind runs on Linux";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "valgrind cannot run a program built with AddressSanitizer";
#endif
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
    // Only this one path is looked at: a valgrind installed elsewhere counts as absent and the
    // tests skip.
    if (!std::filesystem::exists("/usr/bin/valgrind")) GTEST_SKIP() << "valgrind is not installed (scripts/setup.sh)";
    // The ring is written as a binary map, since the commands load that form and not the text;
    // map_ holds the path handed to --map.
    map_ = dir_.Write("ring.map", EncodeMapFile(ParseMapText(kRing)));
  }
  // Puts captured output into a file unchanged and gives back its path for compare. The name
  // matters to callers, because messages quote it, as in "torn.jsonl:1".
  std::string Save(const std::string& name, const std::string& text) {
    return dir_.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  // gtest builds a new fixture for each test, so files saved under the same name in two tests do
  // not meet.
  TempDir dir_;
  std::string map_;
};

TEST_F(InstructionCounts, TheSameBinaryCountsTheSameInEveryRun) {
  // One argument list serves both runs, so a difference in the counts can come only from the runs
  // themselves.
  const std::vector<std::string> argv = {AiTest(), "bench",  "--instructions", "--frames",
                                         "1500",   "--json", "--map",          map_};
  const ProgramResult first = RunProgram(argv, std::chrono::seconds(120));
  ASSERT_EQ(first.status, 0) << first.err;
  const ProgramResult second = RunProgram(argv, std::chrono::seconds(120));
  ASSERT_EQ(second.status, 0) << second.err;
  const nlohmann::json one = nlohmann::json::parse(first.out), two = nlohmann::json::parse(second.out);
  // The JSON numbers are compared as they stand, with no tolerance: one instruction more or less
  // fails.
  EXPECT_EQ(one.at("instructions"), two.at("instructions")) << "an exact count";
  EXPECT_GT(one.at("instructionsPerFrame").get<double>(), 100.0);
  EXPECT_EQ(one.at("frames"), 1500);
  // rfind with position 0 can match only at the start, so this is a prefix test; the file uses the
  // same form for whole output lines.
  EXPECT_EQ(one.at("valgrind").get<std::string>().rfind("valgrind-", 0), 0u) << one.dump();
  // The tracer named is the one the counted runs took under valgrind, whose
  // CPU may lack what auto picks on the bare one (AVX-512, GFNI): counting
  // with that tracer named runs, and differs from auto's count only by
  // auto's choice.
  const std::string tracer = one.at("context").at("tracer").get<std::string>();
  const ProgramResult named =
      RunProgram({AiTest(), "bench", "--instructions", "--frames", "1500", "--json", "--map", map_, "--tracer", tracer},
                 std::chrono::seconds(120));
  ASSERT_EQ(named.status, 0) << tracer << ": " << named.err;
  EXPECT_EQ(nlohmann::json::parse(named.out).at("context").at("tracer"), tracer);
  EXPECT_EQ(one.at("map").at("width"), 6);
  // The text summary names the same.
  const ProgramResult text =
      RunProgram({AiTest(), "bench", "--instructions", "--frames", "1500", "--map", map_}, std::chrono::seconds(120));
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind("instructionsPerFrame ", 0), 0u) << text.out;
  // dump() gives the count's own digits, so the text summary must print the full number the JSON
  // runs gave, not a rounded one.
  EXPECT_NE(text.out.find(" frames 1500 instructions " + one.at("instructions").dump() + " valgrind valgrind-"),
            std::string::npos)
      << text.out;
  // Into compare: the same count is no change, exactly.
  const std::string file = Save("count.jsonl", first.out);
  const ProgramResult same = RunAiTest({"compare", file, Save("again.jsonl", second.out)});
  ASSERT_EQ(same.status, 0) << same.err;
  const std::vector<std::string> lines = OutputLines(same.out);
  ASSERT_EQ(lines.size(), 2u + kFramePhaseCount) << "the header, the map, its phases: " << same.out;
  EXPECT_NE(lines[1].find(" ratio 1.000 exact no change in instructions same (a count of instructions, not a time)"),
            std::string::npos)
      << lines[1];
  for (int i = 0; i < kFramePhaseCount; ++i) {
    EXPECT_EQ(lines[2 + i].rfind(std::string("phase ") + kFramePhaseNames[i] + " old ", 0), 0u) << lines[2 + i];
    EXPECT_NE(lines[2 + i].find(" ratio 1.000 no change in instructions"), std::string::npos) << lines[2 + i];
  }
  // A count against timed figures of the map: not compared.
  const ProgramResult timed =
      RunProgram({AiTest(), "bench", "--seconds", "2", "--json", "--map", map_}, std::chrono::seconds(30));
  // OLD is the count and NEW the timed run; the message checked below names the sides in that
  // order.
  const ProgramResult mixed = RunAiTest({"compare", file, Save("timed.jsonl", timed.out)});
  EXPECT_EQ(mixed.status, 2);
  EXPECT_NE(mixed.err.find("OLD holds an instruction count, NEW timed figures: not compared"), std::string::npos)
      << mixed.err;
}

TEST_F(InstructionCounts, TracersDifferInTheirCountsAndCompareSaysBy) {
  const ProgramResult frontier = RunProgram(
      {AiTest(), "bench", "--instructions", "--frames", "500", "--json", "--map", map_, "--tracer", "frontier"},
      std::chrono::seconds(120));
  const ProgramResult plain =
      RunProgram({AiTest(), "bench", "--instructions", "--frames", "500", "--json", "--map", map_, "--tracer", "plain"},
                 std::chrono::seconds(120));
  ASSERT_EQ(frontier.status, 0) << frontier.err;
  ASSERT_EQ(plain.status, 0) << plain.err;
  const ProgramResult result =
      RunAiTest({"compare", Save("frontier.jsonl", frontier.out), Save("plain.jsonl", plain.out), "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json object = nlohmann::json::parse(result.out);
  const double old_count = nlohmann::json::parse(frontier.out).at("instructionsPerFrame");
  const double new_count = nlohmann::json::parse(plain.out).at("instructionsPerFrame");
  // With equal counts the ratio would be 1 and the change 0 whichever way they were divided, so
  // the checks below would prove nothing about direction.
  ASSERT_NE(old_count, new_count);
  // The ratio is old over new, the change new over old less one. Counts of 200 and then 100 give a
  // ratio of 2 and a change of -0.5.
  EXPECT_DOUBLE_EQ(object.at("ratio").get<double>(), old_count / new_count);
  EXPECT_DOUBLE_EQ(object.at("change").get<double>(), new_count / old_count - 1);
  // A count is one exact figure with no spread between samples, so the interval is null rather
  // than a zero width.
  EXPECT_TRUE(object.at("ci95").is_null());
  EXPECT_EQ(object.at("counted"), "instructions");
  // Different tracers bring a warning only: the comparison is still made and the status checked
  // above is 0.
  EXPECT_NE(result.err.find("warning: OLD ran the tracer \"frontier\", NEW \"plain\""), std::string::npos)
      << result.err;
}

TEST_F(InstructionCounts, SweepCountsEachMap) {
  // gone.map is never written. The sweep must still print a row for each map and report the
  // failure through its exit status.
  const ProgramResult table =
      RunProgram({AiTest(), "sweep", map_, (dir_.path() / "gone.map").string(), "--instructions", "--frames", "500"},
                 std::chrono::seconds(120));
  EXPECT_EQ(table.status, 1) << table.err;
  const std::vector<std::string> lines = OutputLines(table.out);
  ASSERT_EQ(lines.size(), 3u) << table.out;
  EXPECT_NE(lines[0].find("instructions/frame"), std::string::npos) << lines[0];
  EXPECT_TRUE(std::regex_search(lines[0], std::regex("instructions/frame +keys +upkeep +bullets +routes +yield$")))
      << lines[0];
  // Six figures of one decimal end the row: the whole frame's, then one for each of the five
  // phases named in the header.
  EXPECT_TRUE(std::regex_search(lines[1], std::regex("( +[0-9]+\\.[0-9]){6}$"))) << lines[1];
  EXPECT_NE(lines[1].find("6x5"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("error: "), std::string::npos) << lines[2];
  // Its JSON and bench's count of the map are one map's, and alike.
  const ProgramResult swept =
      RunProgram({AiTest(), "sweep", map_, "--instructions", "--frames", "500", "--json"}, std::chrono::seconds(120));
  const ProgramResult benched = RunProgram(
      {AiTest(), "bench", "--instructions", "--frames", "500", "--json", "--map", map_}, std::chrono::seconds(120));
  ASSERT_EQ(swept.status, 0) << swept.err;
  const nlohmann::json row = nlohmann::json::parse(swept.out);
  EXPECT_EQ(row.at("instructions"), nlohmann::json::parse(benched.out).at("instructions"));
  // The ring's three inner rows have 4, 3 and 4 floor cells, which makes 11.
  EXPECT_EQ(row.at("openCells"), 11);
  EXPECT_EQ(row.at("phases"), nlohmann::json::parse(benched.out).at("phases"));
  EXPECT_TRUE(row.at("phases").at("routes").at("instructions").is_number()) << swept.out;
  const ProgramResult result =
      RunAiTest({"compare", Save("swept.jsonl", swept.out), Save("benched.jsonl", benched.out)});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(" no change in instructions same "), std::string::npos) << result.out;
  EXPECT_EQ(result.err.find("warning"), std::string::npos) << "a count does not move with the load: " << result.err;
}

// The phases' figures of one count of the map beside the program.
nlohmann::json DefaultMapCount(const std::string& tracer, int frames = 400) {
  // No --map is passed, so bench counts its default map. An empty tracer leaves the flag out and
  // the choice to the program.
  std::vector<std::string> argv = {AiTest(), "bench", "--instructions", "--frames", std::to_string(frames), "--json"};
  if (!tracer.empty()) argv.insert(argv.end(), {"--tracer", tracer});
  const ProgramResult result = RunProgram(argv, std::chrono::seconds(120));
  // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. A failed run
  // gives an empty object, on which a caller's at("phases") throws and so fails the test.
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "") << "every phase is a call of its own";
  return result.status == 0 ? nlohmann::json::parse(result.out) : nlohmann::json::object();
}

TEST_F(InstructionCounts, ThePhasesOfTheDefaultMapMakeUpItsFrame) {
  const nlohmann::json one = DefaultMapCount(""), two = DefaultMapCount("");
  ASSERT_TRUE(one.contains("phases") && one.at("phases").is_object()) << one.dump();
  EXPECT_EQ(one.at("phases"), two.at("phases")) << "the same binary, the same figures";
  const nlohmann::json& phases = one.at("phases");
  const double total = one.at("instructionsPerFrame").get<double>();
  // "called" leaves out the yield and "all" includes it. If the frame costs 1000 and the other
  // phases 950, the yield must be 50 to bring "all" to 1000.
  double called = 0, all = 0;
  for (const char* phase : kFramePhaseNames) {
    const double figure = phases.at(phase).at("instructions").get<double>();
    EXPECT_GT(figure, 0.0) << phase << " runs every frame";
    EXPECT_NEAR(phases.at(phase).at("share").get<double>(), figure / total, 1e-9) << phase;
    all += figure;
    // The name is made a string first, since comparing two char pointers would compare addresses
    // and not text.
    if (std::string(phase) != "yield") called += figure;
  }
  EXPECT_LE(called, total);
  // The allowance is relative, a millionth of the frame, because the figures are fractions per
  // frame and their sum may round.
  EXPECT_NEAR(all, total, 1e-6 * total) << "the rest of the frame is its yield";
  EXPECT_EQ(phases.at("total").at("instructions"), one.at("instructionsPerFrame"));
  // Ten tanks' waves over the map are most of a frame; the keys of twelve
  // slots and the upkeep are a small part of it.
  EXPECT_GT(phases.at("routes").at("share").get<double>(), 0.5) << phases.dump();
  EXPECT_LT(phases.at("keys").at("share").get<double>(), 0.1) << phases.dump();
  // The text names the same figures: on the summary line, then a line each.
  const ProgramResult text =
      RunProgram({AiTest(), "bench", "--instructions", "--frames", "400"}, std::chrono::seconds(120));
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> lines = OutputLines(text.out);
  ASSERT_EQ(lines.size(), 1u + kFramePhaseCount) << text.out;
  std::string words;
  for (int i = 0; i < kFramePhaseCount; ++i) {
    char figure[64];
    // The text output has one decimal, so the JSON figure is rounded the same way before the two
    // are matched as strings.
    std::snprintf(figure, sizeof figure, "%.1f", phases.at(kFramePhaseNames[i]).at("instructions").get<double>());
    words += std::string(" ") + kFramePhaseNames[i] + " " + figure;
    EXPECT_EQ(lines[1 + i].rfind(std::string("phase ") + kFramePhaseNames[i] + " " + figure + " instructions ", 0), 0u)
        << lines[1 + i];
  }
  // The size is tested first: for a line shorter than the words, the unsigned subtraction would
  // wrap round and substr would throw. With 120 characters and words of 80, the last 80 from
  // position 40 are compared.
  EXPECT_TRUE(lines[0].size() > words.size() && lines[0].substr(lines[0].size() - words.size()) == words)
      << lines[0] << "\nends not in" << words;
}

// The tracers differ in the route phase alone: keys, upkeep, bullets and
// the rest of the frame count the same under each, and compare says so.
TEST_F(InstructionCounts, TracersDifferInTheRoutePhaseAlone) {
  // 10 frames: the literal tracer's frames cost about fifty times the plain
  // ones under valgrind (100 frames took a minute on two cores), and a
  // count is exact at any number of them.
  const nlohmann::json literal = DefaultMapCount("literal", 10), plain = DefaultMapCount("plain", 10);
  ASSERT_TRUE(literal.at("phases").is_object() && plain.at("phases").is_object());
  for (const char* phase : {"keys", "upkeep", "bullets", "yield"}) {
    // Equality is exact here, so work that leaks from the route phase into another one shows even
    // as a single instruction.
    EXPECT_EQ(literal.at("phases").at(phase).at("instructions"), plain.at("phases").at(phase).at("instructions"))
        << phase;
  }
  const double literal_routes = literal.at("phases").at("routes").at("instructions").get<double>();
  const double plain_routes = plain.at("phases").at("routes").at("instructions").get<double>();
  EXPECT_GT(literal_routes, 2 * plain_routes) << "one whole-grid scan per wave value against a bit wave";
  // The whole difference must lie in the routes. If the frames cost 5000 and 300 and their routes
  // 4800 and 100, both differences are 4700.
  EXPECT_NEAR(literal.at("instructionsPerFrame").get<double>() - plain.at("instructionsPerFrame").get<double>(),
              literal_routes - plain_routes, 1e-6 * literal_routes);
  // dump() without an indent writes the object on one line, the form compare reads from a bench
  // file.
  const std::string old_file = Save("literal.jsonl", literal.dump() + "\n");
  const std::string new_file = Save("plain.jsonl", plain.dump() + "\n");
  const ProgramResult text = RunAiTest({"compare", old_file, new_file});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> lines = OutputLines(text.out);
  ASSERT_EQ(lines.size(), 2u + kFramePhaseCount) << text.out;
  EXPECT_NE(lines[2].find(" ratio 1.000 no change in instructions"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[5].rfind("phase routes old ", 0), 0u) << lines[5];
  EXPECT_NE(lines[5].find("% fewer instructions"), std::string::npos) << lines[5];
  const ProgramResult json = RunAiTest({"compare", old_file, new_file, "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json object = nlohmann::json::parse(json.out);
  EXPECT_DOUBLE_EQ(object.at("phases").at("routes").at("ratio").get<double>(), literal_routes / plain_routes);
  EXPECT_EQ(object.at("phases").at("bullets").at("change"), 0.0);
}

// An older build's count has no phases (its frame step inlines them): the
// total is compared, and stderr says that is all.
TEST_F(InstructionCounts, ACountWithoutPhasesComparesTheTotalOnly) {
  nlohmann::json current = DefaultMapCount("");
  // A copy with only the phases removed has the same total, so the missing phases are the one
  // thing that differs between the sides.
  nlohmann::json older = current;
  older.erase("phases");
  const std::string old_file = Save("older.jsonl", older.dump() + "\n");
  const ProgramResult result = RunAiTest({"compare", old_file, Save("current.jsonl", current.dump() + "\n")});
  ASSERT_EQ(result.status, 0) << result.err;
  // The header and the map's line are left; no phase lines are printed when one side has none.
  EXPECT_EQ(OutputLines(result.out).size(), 2u) << result.out;
  EXPECT_NE(result.err.find(": OLD counted no phases of the frame: the frame's total only"), std::string::npos)
      << result.err;
  // The same file on both sides reaches the other message, for when neither has phases, and the
  // JSON then holds null for them.
  const ProgramResult json = RunAiTest({"compare", old_file, old_file, "--json"});
  EXPECT_TRUE(nlohmann::json::parse(json.out).at("phases").is_null()) << json.out;
  EXPECT_NE(json.err.find("neither side counted the phases of the frame: the frame's total only"), std::string::npos)
      << json.err;
  // A phase without its figure is a malformed file.
  current["phases"].erase("upkeep");
  // The phases object is still there but lacks one name. That is refused with status 2, unlike a
  // count with no phases at all, which is compared by its total.
  const ProgramResult refused = RunAiTest({"compare", Save("torn.jsonl", current.dump() + "\n"), old_file});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("torn.jsonl:1: the count's \"phases\" must name"), std::string::npos) << refused.err;
}

TEST_F(InstructionCounts, RunCountsBothSides) {
  // This program stands for the older one: the same count on both sides.
  const ProgramResult result = RunProgram(
      {AiTest(), "compare", "--run", AiTest(), "--instructions", "--frames", "1000", "--map", map_, "--json"},
      std::chrono::seconds(180));
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json object = nlohmann::json::parse(result.out);
  // Exact equality on a double holds here because a number divided by itself is 1.
  EXPECT_EQ(object.at("ratio"), 1.0);
  EXPECT_EQ(object.at("change"), 0.0);
  EXPECT_EQ(object.at("verdict"), "same");
  for (const char* phase : kFramePhaseNames) EXPECT_EQ(object.at("phases").at(phase).at("ratio"), 1.0) << phase;
  EXPECT_EQ(result.err.find("counted no phases"), std::string::npos) << result.err;
  // --frames 1000 leads to counts at 1000 and at twice that, and the progress line names both
  // along with the map's file name without its folder.
  EXPECT_NE(result.err.find("map ring.map: OLD instructions of 1000 and 2000 frames under valgrind"), std::string::npos)
      << result.err;
  // Repeating rounds is for timings, so --rounds is refused together with --instructions rather
  // than ignored.
  const ProgramResult refused = RunAiTest({"compare", "--run", AiTest(), "--instructions", "--rounds", "3"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--instructions counts frames exactly once"), std::string::npos) << refused.err;
  EXPECT_EQ(RunAiTest({"bench", "--frames", "10"}).status, 2) << "--frames goes with --instructions";
  // A map whose path is no UTF-8 text loads, but no scenario can name it.
  const std::string odd = (dir_.path() / "odd\xff.map").string();
  // The byte 0xFF occurs in no UTF-8 text. The copy is a real, loadable map, so the refusal below
  // can be only about its name.
  std::filesystem::copy_file(map_, odd);
  const ProgramResult unnamed = RunAiTest({"bench", "--instructions", "--frames", "10", "--map", odd});
  EXPECT_EQ(unnamed.status, 2);
  EXPECT_NE(unnamed.err.find("not UTF-8 text"), std::string::npos) << unnamed.err;
  // The reverse mix is a usage error as well: a count takes its length in frames, not in seconds.
  EXPECT_EQ(RunAiTest({"bench", "--instructions", "--seconds", "3"}).status, 2);
}

}  // namespace
}  // namespace vorlent::testing
