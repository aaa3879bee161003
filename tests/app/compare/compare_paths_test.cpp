// The paths a user walks to "did my change make it faster?", through the
// real program: bench or sweep --json output, unedited, into compare.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "app/map/map_text.h"
#include "tests/app/run_ai_test.h"
#include "tests/support/output_lines.h"
#include "tests/support/special_files.h"

namespace vorlent::testing {
namespace {

// Two maps of one size (6x5) and one name that differ in one tile.
const char* const kRing = "author \"t\"\nsize 6 5\ntiles chars\n######\n#....#\n#.#..#\n#....#\n######\n";
// The inner wall stands at column 3, counted from 0, where kRing has it at column 2. Author, size
// and file name are equal, so the digest of the contents has to tell the maps apart.
const char* const kOtherRing = "author \"t\"\nsize 6 5\ntiles chars\n######\n#....#\n#..#.#\n#....#\n######\n";

// Fixture that feeds what one run of the program prints into another. The two maps are made afresh
// for each test, and the outputs are kept beside them in the temporary folder.
class ComparePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
    // The folders must exist before the maps are written into them. Two folders are needed because
    // both files are called ring.map.
    std::filesystem::create_directories(dir_.path() / "maps");
    std::filesystem::create_directories(dir_.path() / "other");
    map_ = dir_.Write("maps/ring.map", EncodeMapFile(ParseMapText(kRing)));
    other_map_ = dir_.Write("other/ring.map", EncodeMapFile(ParseMapText(kOtherRing)));
  }

  // Runs ai_test with `args`; its stdout is kept in the file `name`.
  std::string Into(const std::string& name, const std::vector<std::string>& args, const std::string& cwd = "") {
    // The argument list starts with the program itself, then the caller's words. A cwd matters to
    // callers that pass a relative map path.
    std::vector<std::string> argv{AiTest()};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramResult result = RunProgram(argv, std::chrono::seconds(30), cwd);
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. After a
    // failed run the output is still saved and the test goes on, so a later failure may just
    // follow from this one.
    EXPECT_EQ(result.status, 0) << result.err;
    return Save(name, result.out);
  }
  // Writes text unchanged and returns its path. Saving under a name already used in the test
  // replaces what an earlier path pointed to.
  std::string Save(const std::string& name, const std::string& text) {
    return dir_.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }

  TempDir dir_;
  // Paths of the two ring.map files, used directly as command line arguments.
  std::string map_, other_map_;
};

// "map NAME WxH DIGEST old ..." of a compare line.
std::string MapOf(const std::string& line) {
  // Takes what lies between "map " and " old ": "map ring.map 6x5 0a1b2c3d old 10.0" gives
  // "ring.map 6x5 0a1b2c3d". A line of another shape gives an empty string, which then fails the
  // caller's comparison.
  std::smatch match;
  if (!std::regex_search(line, match, std::regex("^map (.*) old "))) return "";
  return match[1];
}

// The map lines of compare's text output, after its header "OLD ...; NEW
// ...".
std::vector<std::string> MapLines(const std::string& out) {
  std::vector<std::string> lines = OutputLines(out);
  // The failed expectation does not leave the function, so the explicit return below is what keeps
  // lines[0] from being read in an empty vector.
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return lines;
  EXPECT_TRUE(lines[0].starts_with("OLD ") && lines[0].find("; NEW ") != std::string::npos) << lines[0];
  // With the header gone, index 0 is the first map and the size is the number of maps compared.
  lines.erase(lines.begin());
  return lines;
}

// Runs the same bench twice on one map. Three seconds a side leave two steady figures after the
// warm-up, too few for a verdict whatever the machine's speed, so the test does not depend on
// timing.
TEST_F(ComparePaths, BenchTwiceIntoCompare) {
  const std::string old_file = Into("old.jsonl", {"bench", "--seconds", "3", "--json", "--map", map_});
  const std::string new_file = Into("new.jsonl", {"bench", "--seconds", "3", "--json", "--map", map_});
  const ProgramResult text = RunAiTest({"compare", old_file, new_file});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> lines = MapLines(text.out);
  ASSERT_EQ(lines.size(), 1u) << text.out;
  EXPECT_TRUE(std::regex_match(MapOf(lines[0]), std::regex("ring\\.map 6x5 [0-9a-f]{8}"))) << lines[0];
  // Two steady seconds a side cannot tell: unclear, and how many would.
  EXPECT_TRUE(lines[0].ends_with(" unclear (too few figures; about 4 a side needed)")) << lines[0];
  EXPECT_NE(lines[0].find(" old "), std::string::npos);
  // An allowance of 0 is the strictest guard, so status 0 here shows that an unclear result does
  // not trip it even if NEW happened to run slower.
  const ProgramResult json = RunAiTest({"compare", old_file, new_file, "--json", "--fail-slower", "0"});
  ASSERT_EQ(json.status, 0) << json.err << " (never a failure on unclear)";
  const nlohmann::json object = nlohmann::json::parse(json.out);
  EXPECT_EQ(object.at("verdict"), "unclear");
  EXPECT_EQ(object.at("needed"), 4);
  EXPECT_EQ(object.at("old").at("figures"), 2) << "3 figures, the first one warm-up";
}

// Checks that a bench stopped by an interrupt still ends with status 0 and a usable summary. The
// figures expected are worked out from the lines it printed, as the number of full seconds depends
// on the machine.
TEST_F(ComparePaths, AnInterruptedBenchIntoCompare) {
  const std::string whole = Into("whole.jsonl", {"bench", "--seconds", "3", "--json", "--map", map_});
  // A bench without --seconds ended by Ctrl-C in the middle of a second.
  bool interrupted = false;
  // 3600 ms falls between whole seconds, so the run should end with a part of a second that has no
  // figure of its own.
  const ProgramResult ended = RunProgramInterrupted({AiTest(), "bench", "--json", "--map", map_},
                                                    std::chrono::milliseconds(3600), &interrupted);
  // Has to come before the status check, which means nothing when no interrupt was delivered.
  if (!interrupted) GTEST_SKIP() << "no interrupt could be sent (Wine: no Windows console to send it through)";
  ASSERT_EQ(ended.status, 0);
  const std::string out_path = Save("interrupted.jsonl", ended.out);
  const std::vector<std::string> lines = OutputLines(ended.out);
  // At least two figures and the summary, so that one steady figure remains after the warm-up.
  ASSERT_GE(lines.size(), 3u);
  const double seconds = nlohmann::json::parse(lines.back()).at("seconds").get<double>();
  // All lines but the last are figures. With three figures and a summary there are four lines, and
  // the summary must report more than 3 seconds.
  EXPECT_GT(seconds, static_cast<double>(lines.size() - 1)) << "ended between two figures: " << lines.back();
  const ProgramResult result = RunAiTest({"compare", whole, out_path, "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json object = nlohmann::json::parse(result.out);
  // Two lines are not counted: the summary and the warm-up figure. Four lines thus give 2 figures.
  EXPECT_EQ(object.at("new").at("figures"), lines.size() - 2) << "every figure but the warm-up";
}

// A sweep row and a bench output have different shapes, and compare must read both and pair them
// by file name, size and digest instead of by the path given.
TEST_F(ComparePaths, SweepIntoCompareAndOneMapByTwoPaths) {
  // The sweep is given the map relative to its folder, the bench by its
  // absolute path: one map all the same.
  const std::string sweep =
      Into("sweep.jsonl", {"sweep", "maps/ring.map", "--seconds", "3", "--json"}, dir_.path().string());
  const std::string bench = Into("bench.jsonl", {"bench", "--seconds", "3", "--json", "--map", map_});
  // One map gives one row, and the row carries its own digest and context. The digest is used
  // below to check the name compare prints.
  const nlohmann::json row = nlohmann::json::parse(OutputLines(ReadWhole(sweep)).at(0));
  EXPECT_EQ(row.at("map"), "maps/ring.map");
  EXPECT_TRUE(row.at("context").is_object());
  const ProgramResult result = RunAiTest({"compare", sweep, bench});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = MapLines(result.out);
  ASSERT_EQ(lines.size(), 1u) << result.out;
  EXPECT_EQ(MapOf(lines[0]), "ring.map 6x5 " + row.at("digest").get<std::string>()) << lines[0];
  // Had the two paths been taken for two maps, each would have been reported as present on one
  // side only.
  EXPECT_EQ(result.err.find("only in"), std::string::npos) << result.err;
}

// ai_test with `args` and `input` written into its stdin through a pipe.
ProgramResult RunWithInput(const std::vector<std::string>& args, const std::string& input) {
  // Same argument layout as Into, but the result is returned whole, so refusals with a nonzero
  // status can be checked too.
  std::vector<std::string> argv{AiTest()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgramWithInput(argv, input);
}

// The name "-" stands for standard input in place of the NEW file. The same two maps are swept
// twice, so each has a partner.
TEST_F(ComparePaths, ASweepPipedIntoCompare) {
  const std::string old_file = Into("old.jsonl", {"sweep", map_, other_map_, "--seconds", "2", "--json"});
  // The second sweep is run directly instead of through Into, as its output goes into a pipe and
  // needs no file.
  std::vector<std::string> argv{AiTest(), "sweep", map_, other_map_, "--seconds", "2", "--json"};
  const ProgramResult sweep = RunProgram(argv, std::chrono::seconds(30));
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const ProgramResult piped = RunWithInput({"compare", old_file, "-"}, sweep.out);
  ASSERT_EQ(piped.status, 0) << piped.err;
  const std::vector<std::string> lines = MapLines(piped.out);
  ASSERT_EQ(lines.size(), 2u) << piped.out;
  EXPECT_NE(MapOf(lines[0]), MapOf(lines[1])) << "two maps of one size and name, told apart";
  // 1e308 is valid JSON, so this reaches the check of the value and not the "not JSON" refusal.
  // The message must name standard input and the line, as it would a file.
  const ProgramResult refused = RunWithInput({"compare", old_file, "-"}, "{\"second\": 1, \"frames\": 1e308}\n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("(standard input):1: \"frames\" must be"), std::string::npos) << refused.err;
}

// Equal name and size must not be enough to pair two maps, or the speeds of different maps would
// be compared. Each side is then listed as unmatched, with its digest.
TEST_F(ComparePaths, TwoMapsOfOneSizeAndNameAreTwoMaps) {
  const std::string one = Into("one.jsonl", {"bench", "--seconds", "2", "--json", "--map", map_});
  const std::string other = Into("other.jsonl", {"bench", "--seconds", "2", "--json", "--map", other_map_});
  const ProgramResult result = RunAiTest({"compare", one, other});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.out.empty()) << result.out;
  EXPECT_NE(result.err.find("have no map in common"), std::string::npos) << result.err;
  std::smatch match;
  // The match results point into the searched string, so this copy has to live as long as match is
  // read.
  const std::string err = result.err;
  ASSERT_TRUE(std::regex_search(err, match, std::regex("map ring\\.map 6x5 ([0-9a-f]{8}) only in OLD\n"))) << err;
  // Copied out as a string before the next search overwrites match.
  const std::string old_digest = match[1];
  ASSERT_TRUE(std::regex_search(err, match, std::regex("map ring\\.map 6x5 ([0-9a-f]{8}) only in NEW\n"))) << err;
  EXPECT_NE(match[1], old_digest);
}

// Differences between the machines of the two runs are warnings and not refusals: the status stays
// 0 and stdout keeps its usual lines, so a script reading them is not disturbed.
TEST_F(ComparePaths, ContextsThatDifferAreSaidOnStderr) {
  const std::string bench = Into("bench.jsonl", {"bench", "--seconds", "2", "--json", "--map", map_});
  // The same run as if taken here and on another machine.
  const auto edited = [&](const std::string& name, const char* cpu, const char* governor, double load) {
    std::vector<std::string> lines = OutputLines(ReadWhole(bench));
    // The context is in the last line, the summary; the figure lines pass through unchanged. The
    // ordered type keeps the members in the order the bench wrote them.
    nlohmann::ordered_json summary = nlohmann::ordered_json::parse(lines.back());
    if (cpu != nullptr) summary["context"]["cpu"] = cpu;
    summary["context"]["governor"] = governor;
    summary["context"]["load"] = load;
    lines.back() = summary.dump();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return Save(name, text);
  };
  const std::string here = edited("here.jsonl", nullptr, "performance", 0.5);
  // Processor, governor and load all differ here, and each must bring its own warning.
  const ProgramResult result =
      RunAiTest({"compare", here, edited("elsewhere.jsonl", "Some Other CPU", "powersave", 5.5)});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(MapLines(result.out).size(), 1u) << "the warnings stay off stdout: " << result.out;
  EXPECT_NE(result.err.find("warning: OLD ran on \""), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("NEW on \"Some Other CPU\""), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\"powersave\" for NEW"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("warning: the load average at the start"), std::string::npos) << result.err;
  // Same processor and governor, with loads of 0.5 and 1.2: a small difference in load must bring
  // no warning at all.
  const ProgramResult alike = RunAiTest({"compare", here, edited("alike.jsonl", nullptr, "performance", 1.2)});
  EXPECT_EQ(alike.status, 0) << alike.err;
  EXPECT_EQ(alike.err.find("warning"), std::string::npos) << alike.err;
}

// Guards against a comparison whose cost grows too fast with the number of figures, using 86400 a
// side.
TEST_F(ComparePaths, ADayOfFiguresASideIsComparedInTime) {
  std::string old_text, new_text;
  std::uint64_t state = 1;
  for (int second = 1; second <= 86400; ++second) {
    // A fixed seed and wrapping 64-bit arithmetic give the same figures on every run and platform,
    // which the exact medians below need. The high bits are used, and the remainder lies in
    // 0..5999.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const int noise = static_cast<int>((state >> 33) % 6000);
    // Both sides get the same noise, so NEW is exactly 3000 frames above OLD in every second. The
    // medians, 100003 and 103003, keep that distance, and their ratio rounds to 1.030.
    old_text += "{\"second\": " + std::to_string(second) + ", \"frames\": " + std::to_string(97000 + noise) + "}\n";
    new_text += "{\"second\": " + std::to_string(second) + ", \"frames\": " + std::to_string(100000 + noise) + "}\n";
  }
  const std::string summary = "{\"frames\":1,\"seconds\":86400.0,\"map\":{\"width\":20,\"height\":15},\"warmup\":1}\n";
  // The time ceiling is a row of the bad-input table.
  const ProgramResult result = RunProgram(
      {AiTest(), "compare", Save("day-old.jsonl", old_text + summary), Save("day-new.jsonl", new_text + summary)},
      std::chrono::seconds(60));
  // Checked first, so that running out of the 60 seconds is reported as that and not as a wrong
  // status.
  ASSERT_FALSE(result.timed_out);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("old 100003.0 (86399 s) new 103003.0 (86399 s) ratio 1.030"), std::string::npos)
      << result.out;
  EXPECT_TRUE(result.out.ends_with(" faster\n")) << result.out;
}

// Round 1 runs OLD then NEW, round 2 NEW then OLD, so a machine that slows down or speeds up over
// time does not favour one side.
TEST_F(ComparePaths, RunAlternatesTheTwoBenchesWithProgress) {
  // This program stands for the old one too.
  const ProgramResult result =
      RunProgram({AiTest(), "compare", "--run", AiTest(), "--rounds", "2", "--seconds", "2", "--map", map_, "--json"},
                 std::chrono::seconds(60));
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = OutputLines(result.out);
  ASSERT_EQ(lines.size(), 1u) << result.out;
  const nlohmann::json object = nlohmann::json::parse(lines[0]);
  EXPECT_TRUE(std::regex_match(object.at("map").get<std::string>(), std::regex("ring\\.map 6x5 [0-9a-f]{8}")));
  // Each bench of 2 seconds loses its first as warm-up, and two rounds add up to 2 figures a side.
  EXPECT_EQ(object.at("old").at("figures"), 2) << "two rounds of one steady second";
  EXPECT_EQ(object.at("new").at("figures"), 2);
  const std::vector<std::string> progress = OutputLines(result.err);
  // Four benches of 2 seconds make 8 s, and the time left falls by 2 s with each one started.
  const std::vector<std::string> expected = {
      "ai_test compare: round 1 of 2, map ring.map: OLD bench, about 8 s left",
      "ai_test compare: round 1 of 2, map ring.map: NEW bench, about 6 s left",
      "ai_test compare: round 2 of 2, map ring.map: NEW bench, about 4 s left",
      "ai_test compare: round 2 of 2, map ring.map: OLD bench, about 2 s left",
  };
  // Looks for each line anywhere in stderr, so further messages there do not fail the test.
  for (const std::string& line : expected)
    EXPECT_NE(std::find(progress.begin(), progress.end(), line), progress.end()) << line << "\n" << result.err;
}

#ifndef _WIN32
// An older build's bench, as a script: three seconds of figures and a
// summary whose "map" is what that build wrote (`map_member`), whatever map
// it is given.
std::string OldBenchScript(const std::string& map_member) {
  // The script ignores its arguments, so --seconds 2 still yields three figures. The map text is
  // placed inside a single-quoted shell string and must therefore hold no single quote.
  return "#!/bin/sh\n"
         "echo '{\"second\": 1, \"frames\": 50000}'\n"
         "echo '{\"second\": 2, \"frames\": 100000}'\n"
         "echo '{\"second\": 3, \"frames\": 100100}'\n"
         "echo '{\"frames\":250100,\"seconds\":3.0,\"median\":100000.0,\"min\":50000,\"max\":100100,"
         "\"map\":" +
         map_member + ",\"frameNs\":11995.2,\"warmup\":1}'\n";
}
#endif

// With --run, compare knows which map it passed to each program, so what the older bench says of
// its map must not decide the pairing. With files it has just the text to go by, which the second
// half of the test covers.
TEST_F(ComparePaths, RunNamesBothSidesByTheMapItPassedThem) {
#ifdef _WIN32
  GTEST_SKIP() << "the older bench stands in as a shell script";
#else
  // The digest a bench of this build gives the map.
  const std::string bench = Into("bench.jsonl", {"bench", "--seconds", "2", "--json", "--map", map_});
  const std::vector<std::string> bench_lines = OutputLines(ReadWhole(bench));
  ASSERT_FALSE(bench_lines.empty());
  // Each call overwrites the same old_bench.sh, so a returned path has to be run before the next
  // call. Without the execute permission the program could not be started directly.
  const auto old_bench_writing = [&](const std::string& map_member) {
    const std::string script = Save("old_bench.sh", OldBenchScript(map_member));
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
  };
  const std::string digest = nlohmann::json::parse(bench_lines.back()).at("map").at("digest");
  const struct {
    const char* what;
    std::string map_member;
  } cases[] = {
      {"a build older than the digest: size only", "{\"width\":6,\"height\":5}"},
      {"a bench that names another map", "{\"width\":9,\"height\":9,\"path\":\"x/other.map\",\"digest\":\"0badf00d\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string old_bench = old_bench_writing(c.map_member);
    const ProgramResult result = RunProgram(
        {AiTest(), "compare", "--run", old_bench, "--rounds", "2", "--seconds", "2", "--map", map_, "--json"},
        std::chrono::seconds(60));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = OutputLines(result.out);
    ASSERT_EQ(lines.size(), 1u) << result.out;
    const nlohmann::json object = nlohmann::json::parse(lines[0]);
    // Both rows expect the name and digest of the map that was passed, even where the old bench
    // reports a 9x9 map with another digest.
    EXPECT_EQ(object.at("map"), "ring.map 6x5 " + digest);
    // The script gives three figures a round, two after the warm-up, so 4 in two rounds. The real
    // bench keeps to 2 seconds and gives 2.
    EXPECT_EQ(object.at("old").at("figures"), 4) << "two rounds of two steady seconds";
    EXPECT_EQ(object.at("new").at("figures"), 2);
    EXPECT_EQ(result.err.find(" only in "), std::string::npos) << result.err;
  }
  // Read from files, the older output still names no digest; with one map
  // of one size in each file, they are taken for one, with a warning.
  const ProgramResult old_run = RunProgram({old_bench_writing("{\"width\":6,\"height\":5}"), "bench", "--json"});
  ASSERT_EQ(old_run.status, 0) << old_run.err;
  const std::string old_file = Save("old.jsonl", old_run.out);
  const ProgramResult files = RunAiTest({"compare", old_file, bench});
  EXPECT_EQ(files.status, 0) << files.err;
  EXPECT_NE(files.err.find("warning: taking OLD's map 6x5 and NEW's map ring.map 6x5 " + digest + " for one map"),
            std::string::npos)
      << files.err;
  ASSERT_EQ(MapLines(files.out).size(), 1u) << files.out;
  // The merged line carries OLD's name for the map, the bare size, not the fuller name from NEW.
  EXPECT_EQ(MapLines(files.out)[0].rfind("map 6x5 old ", 0), 0u) << files.out;
  // Of another size they stay two, and the refusal names compare --run.
  const ProgramResult other_size = RunProgram({old_bench_writing("{\"width\":7,\"height\":5}"), "bench", "--json"});
  const ProgramResult apart = RunAiTest({"compare", Save("old7.jsonl", other_size.out), bench});
  EXPECT_EQ(apart.status, 2);
  EXPECT_NE(apart.err.find("have no map in common; to bench an older build against this one on the same maps, use "
                           "compare --run OLD_PROGRAM"),
            std::string::npos)
      << apart.err;
#endif
}

// Status 2 marks a command line or input that cannot be used; status 1 passes on a bench that
// exited with 1. A bench of one second is refused, as the warm-up would leave it no steady figure.
TEST_F(ComparePaths, RunRefusesWhatItCannotRun) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // A vector and not an array, because the rows that need a helper program are added below just
  // where the platform has one.
  std::vector<Case> cases = {
      {"a program that is not there", {"--run", "/nonexistent/ai_test", "--seconds", "2"}, 2, "cannot start"},
      {"a map the bench cannot load",
       {"--run", AiTest(), "--seconds", "2", "--map", "/nonexistent.map"},
       1,
       "bench on /nonexistent.map exited with status 1"},
      {"files and --run", {"a.jsonl", "--run", AiTest()}, 2, "no OLD or NEW file"},
      {"--rounds without --run", {"a.jsonl", "b.jsonl", "--rounds", "3"}, 2, "go with --run"},
      {"one second a bench", {"--run", AiTest(), "--seconds", "1"}, 2, "--seconds"},
  };
  // A program that fails and one that prints nothing. Windows has no such
  // programs at hand, and Wine starts a Unix one without its exit status.
  if (const char* fails = testing::FailingProgram()) {
    // Its status 1 reads as a map it could not load, as from a bench.
    cases.push_back(
        {"a program that fails", {"--run", fails, "--seconds", "2", "--rounds", "1"}, 1, "exited with status 1"});
  }
  // This program yields no figures to read, so the refusal is the one an empty file gets, with
  // status 2.
  if (const char* silent = testing::SilentProgram()) {
    cases.push_back({"a program that prints no figures",
                     {"--run", silent, "--seconds", "2", "--rounds", "1"},
                     2,
                     "holds no bench --json"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"compare"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = RunAiTest(args);
    EXPECT_EQ(result.status, c.status) << result.err;
    // Even when a bench was started before the failure, nothing may appear on stdout, so a script
    // cannot take a partial result for a comparison.
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace vorlent::testing
