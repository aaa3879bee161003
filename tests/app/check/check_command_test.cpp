// `ai_test check` through the real program, on suites copied from the
// examples into a scratch folder: a suite that passes, a broken state, a
// missing expected file, a case that hangs, the order at any --jobs, the
// JUnit file, --update and an interrupted suite.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <thread>

#include "tests/app/run_ai_test.h"
#include "tests/support/output_lines.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

using nlohmann::json;
using ::vorlent::testing::OutputLines;
using ::vorlent::testing::ProgramResult;
using ::vorlent::testing::ReadWhole;
using ::vorlent::testing::RunAiTest;
using ::vorlent::testing::TempDir;
namespace fs = std::filesystem;

constexpr const char* kExamples[] = {"duel", "head_on", "session-cave", "session-duel", "wall"};

// The examples as a suite in a folder of their own.
struct Suite {
  TempDir dir;
  std::string root = (dir.path() / "cases").generic_string();
  Suite() { fs::copy(VORLENT_EXAMPLES_DIR, root); }
  std::string At(const std::string& file) const { return root + "/" + file; }
  ProgramResult Check(std::vector<std::string> args) const {
    if (testing::AiTest().empty()) return {};
    args.insert(args.begin(), {testing::AiTest(), "check", root});
    // A suite with every tracer under the sanitizers on a busy machine takes
    // longer than one run's usual limit.
    return testing::RunProgram(args, std::chrono::seconds(120));
  }
  // A case that runs for ever: the duel's frames raised to the most there are.
  void AddHangingCase(const std::string& name) const {
    json scenario = json::parse(ReadWhole(At("duel.json")));
    scenario["frames"] = 2147483647;
    std::ofstream(At(name + ".json")) << scenario.dump();
    fs::copy_file(At("duel.out"), At(name + ".out"));
  }
};

std::vector<std::string> OkLines(const std::string& root) {
  std::vector<std::string> lines;
  for (const char* name : kExamples) lines.push_back("ok " + root + "/" + name);
  return lines;
}

TEST(CheckCommand, TheExamplesPassOneLineEachThenTheCount) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  const Suite suite;
  const ProgramResult result = suite.Check({});
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> expected = OkLines(suite.root);
  expected.push_back("5 passed, 0 failed");
  EXPECT_EQ(OutputLines(result.out), expected);
  EXPECT_EQ(result.err, "");
}

TEST(CheckCommand, ABrokenStateAndAMissingExpectedFileFailTheSuiteByName) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  const Suite suite;
  json state = json::parse(ReadWhole(suite.At("session-duel.state.json")));
  const int x = state["tanks"][3]["x"];
  state["tanks"][3]["x"] = x + 3;
  std::ofstream(suite.At("session-duel.state.json")) << state.dump();
  fs::remove(suite.At("wall.out"));
  const ProgramResult result = suite.Check({});
  EXPECT_EQ(result.status, 5) << result.err;
  const std::vector<std::string> lines = OutputLines(result.out);
  ASSERT_EQ(lines.size(), 6u) << result.out;
  EXPECT_EQ(lines[3], "FAIL " + suite.root + "/session-duel: tanks[3].x: expected " + std::to_string(x + 3) + ", got " +
                          std::to_string(x));
  EXPECT_EQ(lines[4], "ERROR " + suite.root + "/wall: no expected file (" + suite.At("wall.state.json") + " or " +
                          suite.At("wall.out") + ")");
  EXPECT_EQ(lines[5], "3 passed, 2 failed");
}

// A deep or huge expected state is refused in one short line of its own
// case; the other cases still run.
TEST(CheckCommand, ADeepOrHugeExpectedStateIsAnErrorOfOneShortLine) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  const Suite suite;
  std::ofstream(suite.At("duel.state.json"), std::ios::binary) << std::string(2'000'000, '[');
  std::ofstream(suite.At("wall.state.json"), std::ios::binary) << "{\"map\": \"" << std::string(8'000'000, 'x');
  const ProgramResult result = suite.Check({});
  EXPECT_EQ(result.status, 5) << result.err;
  const std::vector<std::string> lines = OutputLines(result.out);
  ASSERT_EQ(lines.size(), 6u) << result.out.substr(0, 2000);
  const std::string deep = "ERROR " + suite.root + "/duel: " + suite.At("duel.state.json") +
                           ": not a state as run prints it: nested deeper than 64 levels at line 1, column 65";
  EXPECT_EQ(lines[0], deep);
  const std::string huge = "ERROR " + suite.root + "/wall: " + suite.At("wall.state.json") +
                           ": not a state as run prints it: not valid JSON";
  EXPECT_EQ(lines[4].substr(0, huge.size()), huge);
  EXPECT_LT(lines[4].size(), huge.size() + 300);
  EXPECT_EQ(lines[5], "3 passed, 2 failed");
}

TEST(CheckCommand, AHangingCaseIsEndedByTheLimitAndTheOthersRun) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  const Suite suite;
  suite.AddHangingCase("endless");
  const auto start = std::chrono::steady_clock::now();
  // The limit leaves the cases that do end room for a sanitizer build on a
  // busy machine, where one takes over a second.
  const ProgramResult result = suite.Check({"--timeout", "4", "--jobs", "2"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(result.status, 5) << result.err;
  std::vector<std::string> expected = OkLines(suite.root);
  expected.insert(expected.begin() + 1, "ERROR " + suite.root + "/endless: ended by the time limit of 4 s");
  expected.push_back("5 passed, 1 failed");
  EXPECT_EQ(OutputLines(result.out), expected);
}

TEST(CheckCommand, TheOutputIsTheSameWhateverTheJobs) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  const Suite suite;
  // Some cases twice under other names, one broken, one without its file,
  // so that the lines differ and finish in another order than they print.
  for (int k = 0; k < 6; ++k) {
    fs::copy_file(suite.At("session-cave.json"), suite.At("copy" + std::to_string(k) + ".json"));
    if (k != 4)
      fs::copy_file(suite.At("session-cave.state.json"), suite.At("copy" + std::to_string(k) + ".state.json"));
  }
  std::ofstream(suite.At("head_on.out"), std::ios::app) << "one line more\n";
  const ProgramResult one = suite.Check({"--jobs", "1"});
  EXPECT_EQ(one.status, 5);
  EXPECT_EQ(OutputLines(one.out).size(), 12u) << one.out;
  for (const char* jobs : {"3", "8"}) {
    SCOPED_TRACE(jobs);
    const ProgramResult many = suite.Check({"--jobs", jobs});
    EXPECT_EQ(many.status, 5);
    EXPECT_EQ(many.out, one.out);
  }
}

TEST(CheckCommand, EveryTracerPassesTheExamples) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  const Suite suite;
  const ProgramResult result = suite.Check({"--tracer", "all", "--junit", suite.At("../all.xml")});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(ReadWhole(suite.At("../all.xml")).find("tests=\"5\" failures=\"0\" errors=\"0\""), std::string::npos);
  for (const std::string& tracer : testing::TracersThisCpuRuns()) {
    SCOPED_TRACE(tracer);
    const ProgramResult one = suite.Check({"--tracer", tracer});
    EXPECT_EQ(one.status, 0) << one.out;
  }
}

TEST(CheckCommand, TheJUnitFileCountsTheCasesAndIsAbsentWhenItCannotBeWritten) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  const Suite suite;
  fs::remove(suite.At("wall.out"));
  const std::string junit = (suite.dir.path() / "results.xml").string();
  const ProgramResult result = suite.Check({"--junit", junit});
  EXPECT_EQ(result.status, 5);
  const std::string xml = ReadWhole(junit);
  EXPECT_NE(xml.find(R"(tests="5" failures="0" errors="1" skipped="0")"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<error message=\"no expected file"), std::string::npos);
  EXPECT_EQ(xml.substr(xml.size() - 14), "</testsuites>\n");
  // A folder that is not there: the lines still come, the status says the
  // file was lost, and nothing is left under its name.
  const std::string nowhere = (suite.dir.path() / "no" / "results.xml").string();
  const ProgramResult lost = suite.Check({"--junit", nowhere});
  EXPECT_EQ(lost.status, 4);
  EXPECT_EQ(OutputLines(lost.out).size(), 6u);
  EXPECT_NE(lost.err.find("cannot write the JUnit file"), std::string::npos) << lost.err;
  EXPECT_FALSE(fs::exists(nowhere));
}

TEST(CheckCommand, UpdateRewritesWhatDiffersAndSaysHowMany) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  const Suite suite;
  const std::string before = ReadWhole(suite.At("session-duel.state.json"));
  json state = json::parse(before);
  state["frames"] = 1;
  std::ofstream(suite.At("session-duel.state.json")) << state.dump();
  fs::remove(suite.At("wall.out"));
  const ProgramResult update = suite.Check({"--update"});
  EXPECT_EQ(update.status, 0) << update.out << update.err;
  const std::vector<std::string> lines = OutputLines(update.out);
  ASSERT_EQ(lines.size(), 7u) << update.out;
  EXPECT_EQ(lines[3].rfind("updated " + suite.root + "/session-duel: ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "updated " + suite.root + "/wall: " + suite.At("wall.state.json") + ": new");
  EXPECT_EQ(lines[5], "changed 2 expected files");
  EXPECT_EQ(lines[6], "5 passed, 0 failed");
  // What was written is what run prints, and the suite passes on it.
  EXPECT_EQ(json::parse(ReadWhole(suite.At("session-duel.state.json"))), json::parse(before));
  EXPECT_EQ(suite.Check({}).status, 0);
  EXPECT_EQ(OutputLines(suite.Check({"--update"}).out).at(5), "changed 0 expected files");
}

TEST(CheckCommand, RefusesBadArguments) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  const Suite suite;
  fs::create_directories(suite.dir.path() / "empty");
  const std::string empty = (suite.dir.path() / "empty").string();
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"check"}, "PATH"},
      {{"check", suite.At("missing")}, "no such file or folder"},
      {{"check", suite.At("duel.map")}, "no such file or folder"},
      {{"check", empty}, "no cases"},
      {{"check", suite.root, "--tracer", "nope"}, "unknown tracer 'nope'"},
      {{"check", suite.root, "--jobs", "0"}, "outside 1..1024"},
      {{"check", suite.root, "--timeout", "-1"}, "outside"},
  };
  std::ofstream(suite.At("notes.txt")) << "x";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const ProgramResult result = RunAiTest(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  const ProgramResult not_case = RunAiTest({"check", suite.At("notes.txt")});
  EXPECT_EQ(not_case.status, 2);
  EXPECT_NE(not_case.err.find("no case"), std::string::npos) << not_case.err;
}

#ifndef _WIN32
TEST(CheckCommand, AnInterruptEndsTheSuiteWithTheSummaryOfWhatRan) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  const Suite suite;
  suite.AddHangingCase("endless");
  testing::RunOptions options;
  options.signal = SIGTERM;
  options.signal_after = std::chrono::milliseconds(1500);
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult result = testing::RunProgramWith(
      {testing::AiTest(), "check", suite.root, "--jobs", "1", "--junit", suite.At("../r.xml")}, options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // It ends as the signal would have ended it, after its lines.
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_EQ(OutputLines(result.out),
            (std::vector<std::string>{"ok " + suite.root + "/duel", "1 passed, 0 failed, 5 skipped"}));
  EXPECT_NE(result.err.find("interrupted (SIGTERM); 5 cases not run"), std::string::npos) << result.err;
  EXPECT_NE(ReadWhole(suite.At("../r.xml")).find(R"(tests="6" failures="0" errors="0" skipped="5")"),
            std::string::npos);
}

// Ctrl-C on a terminal: SIGINT to the whole process group, the runs
// included, which may end before check has seen its own signal.
TEST(CheckCommand, ACtrlCOfTheTerminalEndsTheSuiteWithoutFailingTheRunsItEnded) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  const Suite suite;
  for (const char* name : {"endless", "endless2", "endless3"}) suite.AddHangingCase(name);
  const std::string out_path = suite.At("../out.txt");
  const std::string program = testing::AiTest();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setpgid(0, 0);  // a group of its own, as a terminal's foreground job
    ::signal(SIGINT, SIG_DFL);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::execl(program.c_str(), program.c_str(), "check", suite.root.c_str(), "--jobs", "3", nullptr);
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ::kill(-pid, SIGINT);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGINT) << wstatus;
  const std::vector<std::string> lines = OutputLines(ReadWhole(out_path));
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  EXPECT_EQ(lines.back(), "1 passed, 0 failed, 7 skipped");
}
#endif

}  // namespace
}  // namespace vorlent
