// The paths a user walks to "did my change make it faster?", through the
// real program: bench or sweep --json output, unedited, into compare.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "app/map/map_text.h"
#include "tests/app/run_ai_test.h"

namespace vorlent::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Two maps of one size (6x5) and one name that differ in one tile.
const char* const kRing = "author \"t\"\nsize 6 5\ntiles chars\n######\n#....#\n#.#..#\n#....#\n######\n";
const char* const kOtherRing = "author \"t\"\nsize 6 5\ntiles chars\n######\n#....#\n#..#.#\n#....#\n######\n";

class ComparePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
    std::filesystem::create_directories(dir_.path() / "maps");
    std::filesystem::create_directories(dir_.path() / "other");
    map_ = dir_.Write("maps/ring.map", EncodeMapFile(ParseMapText(kRing)));
    other_map_ = dir_.Write("other/ring.map", EncodeMapFile(ParseMapText(kOtherRing)));
  }

  // Runs ai_test with `args`; its stdout is kept in the file `name`.
  std::string Into(const std::string& name, const std::vector<std::string>& args, const std::string& cwd = "") {
    std::vector<std::string> argv{AiTest()};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramResult result = RunProgram(argv, std::chrono::seconds(30), cwd);
    EXPECT_EQ(result.status, 0) << result.err;
    return Save(name, result.out);
  }
  std::string Save(const std::string& name, const std::string& text) {
    return dir_.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }

  TempDir dir_;
  std::string map_, other_map_;
};

// "map NAME WxH DIGEST old ..." of a compare line.
std::string MapOf(const std::string& line) {
  std::smatch match;
  if (!std::regex_search(line, match, std::regex("^map (.*) old "))) return "";
  return match[1];
}

TEST_F(ComparePaths, BenchTwiceIntoCompare) {
  const std::string old_file = Into("old.jsonl", {"bench", "--seconds", "3", "--json", "--map", map_});
  const std::string new_file = Into("new.jsonl", {"bench", "--seconds", "3", "--json", "--map", map_});
  const ProgramResult text = RunAiTest({"compare", old_file, new_file});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_EQ(lines.size(), 1u) << text.out;
  EXPECT_TRUE(std::regex_match(MapOf(lines[0]), std::regex("ring\\.map 6x5 [0-9a-f]{8}"))) << lines[0];
  // Two steady seconds a side cannot tell: unclear, and how many would.
  EXPECT_TRUE(lines[0].ends_with(" unclear (too few figures; about 4 a side needed)")) << lines[0];
  EXPECT_NE(lines[0].find(" old "), std::string::npos);
  const ProgramResult json = RunAiTest({"compare", old_file, new_file, "--json", "--fail-slower", "0"});
  ASSERT_EQ(json.status, 0) << json.err << " (never a failure on unclear)";
  const nlohmann::json object = nlohmann::json::parse(json.out);
  EXPECT_EQ(object.at("verdict"), "unclear");
  EXPECT_EQ(object.at("needed"), 4);
  EXPECT_EQ(object.at("old").at("figures"), 2) << "3 figures, the first one warm-up";
}

TEST_F(ComparePaths, AnInterruptedBenchIntoCompare) {
  const std::string whole = Into("whole.jsonl", {"bench", "--seconds", "3", "--json", "--map", map_});
  // A bench without --seconds ended by Ctrl-C in the middle of a second.
  const std::string out_path = (dir_.path() / "interrupted.jsonl").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string binary = AiTest();
  std::vector<std::string> args = {binary, "bench", "--json", "--map", map_};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::this_thread::sleep_for(std::chrono::milliseconds(3600));
  ::kill(pid, SIGINT);
  ProgramResult ended;
  WaitForChild(pid, std::chrono::steady_clock::now() + std::chrono::seconds(20), ended);
  ASSERT_EQ(ended.status, 0);
  const std::vector<std::string> lines = Lines(ReadWhole(out_path));
  ASSERT_GE(lines.size(), 3u);
  const double seconds = nlohmann::json::parse(lines.back()).at("seconds").get<double>();
  EXPECT_GT(seconds, static_cast<double>(lines.size() - 1)) << "ended between two figures: " << lines.back();
  const ProgramResult result = RunAiTest({"compare", whole, out_path, "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json object = nlohmann::json::parse(result.out);
  EXPECT_EQ(object.at("new").at("figures"), lines.size() - 2) << "every figure but the warm-up";
}

TEST_F(ComparePaths, SweepIntoCompareAndOneMapByTwoPaths) {
  // The sweep is given the map relative to its folder, the bench by its
  // absolute path: one map all the same.
  const std::string sweep =
      Into("sweep.jsonl", {"sweep", "maps/ring.map", "--seconds", "3", "--json"}, dir_.path().string());
  const std::string bench = Into("bench.jsonl", {"bench", "--seconds", "3", "--json", "--map", map_});
  const nlohmann::json row = nlohmann::json::parse(Lines(ReadWhole(sweep)).at(0));
  EXPECT_EQ(row.at("map"), "maps/ring.map");
  EXPECT_TRUE(row.at("context").is_object());
  const ProgramResult result = RunAiTest({"compare", sweep, bench});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 1u) << result.out;
  EXPECT_EQ(MapOf(lines[0]), "ring.map 6x5 " + row.at("digest").get<std::string>()) << lines[0];
  EXPECT_EQ(result.err.find("only in"), std::string::npos) << result.err;
}

// ai_test with `args` and `input` written into its stdin through a pipe.
ProgramResult RunWithInput(const std::vector<std::string>& args, const std::string& input) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  TempDir dir;
  const std::string out_path = (dir.path() / "out").string(), err_path = (dir.path() / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv{AiTest()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  ProgramResult result;
  if (rc == 0) {
    for (std::size_t at = 0; at < input.size();) {
      const ssize_t n = ::write(fds[1], input.data() + at, input.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
  }
  ::close(fds[1]);
  if (rc != 0) return result;
  WaitForChild(pid, std::chrono::steady_clock::now() + std::chrono::seconds(20), result);
  result.out = ReadWhole(out_path);
  result.err = ReadWhole(err_path);
  return result;
}

TEST_F(ComparePaths, ASweepPipedIntoCompare) {
  const std::string old_file = Into("old.jsonl", {"sweep", map_, other_map_, "--seconds", "2", "--json"});
  std::vector<std::string> argv{AiTest(), "sweep", map_, other_map_, "--seconds", "2", "--json"};
  const ProgramResult sweep = RunProgram(argv, std::chrono::seconds(30));
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const ProgramResult piped = RunWithInput({"compare", old_file, "-"}, sweep.out);
  ASSERT_EQ(piped.status, 0) << piped.err;
  const std::vector<std::string> lines = Lines(piped.out);
  ASSERT_EQ(lines.size(), 2u) << piped.out;
  EXPECT_NE(MapOf(lines[0]), MapOf(lines[1])) << "two maps of one size and name, told apart";
  const ProgramResult refused = RunWithInput({"compare", old_file, "-"}, "{\"second\": 1, \"frames\": 1e308}\n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("(standard input):1: \"frames\" must be"), std::string::npos) << refused.err;
}

TEST_F(ComparePaths, TwoMapsOfOneSizeAndNameAreTwoMaps) {
  const std::string one = Into("one.jsonl", {"bench", "--seconds", "2", "--json", "--map", map_});
  const std::string other = Into("other.jsonl", {"bench", "--seconds", "2", "--json", "--map", other_map_});
  const ProgramResult result = RunAiTest({"compare", one, other});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.out.empty()) << result.out;
  EXPECT_NE(result.err.find("have no map in common"), std::string::npos) << result.err;
  std::smatch match;
  const std::string err = result.err;
  ASSERT_TRUE(std::regex_search(err, match, std::regex("map ring\\.map 6x5 ([0-9a-f]{8}) only in OLD\n"))) << err;
  const std::string old_digest = match[1];
  ASSERT_TRUE(std::regex_search(err, match, std::regex("map ring\\.map 6x5 ([0-9a-f]{8}) only in NEW\n"))) << err;
  EXPECT_NE(match[1], old_digest);
}

TEST_F(ComparePaths, ContextsThatDifferAreSaidOnStderr) {
  const std::string bench = Into("bench.jsonl", {"bench", "--seconds", "2", "--json", "--map", map_});
  // The same run as if taken here and on another machine.
  const auto edited = [&](const std::string& name, const char* cpu, const char* governor, double load) {
    std::vector<std::string> lines = Lines(ReadWhole(bench));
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
  const ProgramResult result =
      RunAiTest({"compare", here, edited("elsewhere.jsonl", "Some Other CPU", "powersave", 5.5)});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Lines(result.out).size(), 1u) << "the warnings stay off stdout: " << result.out;
  EXPECT_NE(result.err.find("warning: OLD ran on \""), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("NEW on \"Some Other CPU\""), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\"powersave\" for NEW"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("warning: the load average at the start"), std::string::npos) << result.err;
  const ProgramResult alike = RunAiTest({"compare", here, edited("alike.jsonl", nullptr, "performance", 1.2)});
  EXPECT_EQ(alike.status, 0) << alike.err;
  EXPECT_EQ(alike.err.find("warning"), std::string::npos) << alike.err;
}

TEST_F(ComparePaths, ADayOfFiguresASideIsComparedInTime) {
  std::string old_text, new_text;
  std::uint64_t state = 1;
  for (int second = 1; second <= 86400; ++second) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const int noise = static_cast<int>((state >> 33) % 6000);
    old_text += "{\"second\": " + std::to_string(second) + ", \"frames\": " + std::to_string(97000 + noise) + "}\n";
    new_text += "{\"second\": " + std::to_string(second) + ", \"frames\": " + std::to_string(100000 + noise) + "}\n";
  }
  const std::string summary = "{\"frames\":1,\"seconds\":86400.0,\"map\":{\"width\":20,\"height\":15},\"warmup\":1}\n";
  RunOptions options;
  options.timeout = std::chrono::seconds(60);  // the time ceiling is a row of the bad-input table
  const ProgramResult result = RunProgramWith(
      {AiTest(), "compare", Save("day-old.jsonl", old_text + summary), Save("day-new.jsonl", new_text + summary)},
      options);
  ASSERT_FALSE(result.timed_out);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("old 100003.0 (86399 s) new 103003.0 (86399 s) ratio 1.030"), std::string::npos)
      << result.out;
  EXPECT_TRUE(result.out.ends_with(" faster\n")) << result.out;
}

TEST_F(ComparePaths, RunAlternatesTheTwoBenchesWithProgress) {
  // This program stands for the old one too.
  const ProgramResult result =
      RunProgram({AiTest(), "compare", "--run", AiTest(), "--rounds", "2", "--seconds", "2", "--map", map_, "--json"},
                 std::chrono::seconds(60));
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 1u) << result.out;
  const nlohmann::json object = nlohmann::json::parse(lines[0]);
  EXPECT_TRUE(std::regex_match(object.at("map").get<std::string>(), std::regex("ring\\.map 6x5 [0-9a-f]{8}")));
  EXPECT_EQ(object.at("old").at("figures"), 2) << "two rounds of one steady second";
  EXPECT_EQ(object.at("new").at("figures"), 2);
  const std::vector<std::string> progress = Lines(result.err);
  const std::vector<std::string> expected = {
      "ai_test compare: round 1 of 2, map ring.map: OLD bench, about 8 s left",
      "ai_test compare: round 1 of 2, map ring.map: NEW bench, about 6 s left",
      "ai_test compare: round 2 of 2, map ring.map: NEW bench, about 4 s left",
      "ai_test compare: round 2 of 2, map ring.map: OLD bench, about 2 s left",
  };
  for (const std::string& line : expected)
    EXPECT_NE(std::find(progress.begin(), progress.end(), line), progress.end()) << line << "\n" << result.err;
}

TEST_F(ComparePaths, RunRefusesWhatItCannotRun) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {"a program that is not there", {"--run", "/nonexistent/ai_test", "--seconds", "2"}, 2, "cannot start"},
      // Its status 1 reads as a map it could not load, as from a bench.
      {"a program that fails", {"--run", "/bin/false", "--seconds", "2", "--rounds", "1"}, 1, "exited with status 1"},
      {"a program that prints no figures",
       {"--run", "/bin/true", "--seconds", "2", "--rounds", "1"},
       2,
       "holds no bench --json"},
      {"a map the bench cannot load",
       {"--run", AiTest(), "--seconds", "2", "--map", "/nonexistent.map"},
       1,
       "bench on /nonexistent.map exited with status 1"},
      {"files and --run", {"a.jsonl", "--run", AiTest()}, 2, "no OLD or NEW file"},
      {"--rounds without --run", {"a.jsonl", "b.jsonl", "--rounds", "3"}, 2, "go with --run"},
      {"one second a bench", {"--run", AiTest(), "--seconds", "1"}, 2, "--seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"compare"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = RunAiTest(args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace vorlent::testing
