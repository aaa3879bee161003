// compare --run against older programs that misbehave, and the interrupts
// a user sends it: through the real program, with older benches stood in
// for by shell scripts.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/map/map_text.h"
#include "tests/app/run_ai_test.h"
#include "tests/support/output_lines.h"
#include "tests/support/special_files.h"
#include "tests/support/this_process.h"
#endif

namespace vorlent::testing {
namespace {

#ifdef _WIN32
TEST(CompareRun, NeedsPosixShellScripts) { GTEST_SKIP() << "the older benches stand in as shell scripts"; }
#else

const char* const kRing = "author \"t\"\nsize 6 5\ntiles chars\n######\n#....#\n#.#..#\n#....#\n######\n";

// An older bench as a script: `before` runs first, then three seconds of
// figures and a summary (with `context`, a JSON object, when not empty),
// whatever it is asked; `--version` prints "ai_test 0.9.0".
std::string OldBench(const std::string& before, const std::string& context = "") {
  return "#!/bin/sh\n"
         "case \"$1\" in --version) echo 'ai_test 0.9.0'; exit 0;; esac\n" +
         before +
         "\n"
         "echo '{\"second\": 1, \"frames\": 50000}'\n"
         "echo '{\"second\": 2, \"frames\": 100000}'\n"
         "echo '{\"second\": 3, \"frames\": 100100}'\n"
         "echo '{\"frames\":250100,\"seconds\":3.0,\"map\":{\"width\":6,\"height\":5},\"warmup\":1" +
         (context.empty() ? "" : ",\"context\":" + context) + "}'\n";
}

class CompareRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
    map_ = dir_.Write("ring.map", EncodeMapFile(ParseMapText(kRing)));
  }
  std::string Script(const std::string& name, const std::string& text) {
    const std::string path = dir_.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  std::vector<std::string> Compare(const std::string& old_program, std::vector<std::string> args) {
    std::vector<std::string> argv = {AiTest(), "compare", "--run", old_program, "--map", map_};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  TempDir dir_;
  std::string map_;
};

// The program's run in a child of its own, so that the peak memory of the
// children it waited for is the program's (and its own children's) alone.
struct MeasuredRun {
  int status = -1;
  long peak_kb = 0;
};
MeasuredRun RunMeasured(const std::vector<std::string>& argv, std::chrono::seconds timeout) {
  int report[2];
  if (::pipe(report) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    const ProgramResult result = RunProgram(argv, timeout);
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const long values[2] = {result.status, usage.ru_maxrss};
    [[maybe_unused]] const ssize_t written = ::write(report[1], values, sizeof values);
    ::_exit(0);
  }
  ::close(report[1]);
  long values[2] = {-1, 0};
  [[maybe_unused]] const ssize_t got = ::read(report[0], values, sizeof values);
  ::close(report[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  return {static_cast<int>(values[0]), values[1]};
}

// 256 MiB on stderr before a bench that succeeds: compare keeps the end of
// what a failing bench said, never the whole.
TEST_F(CompareRun, AnOldProgramsStderrCostsNoMemory) {
  // The same rounds with a quiet older bench are the baseline: the noise
  // would cost 256 MB more.
  const std::vector<std::string> args = {"--rounds", "1", "--seconds", "2"};
  const MeasuredRun quiet = RunMeasured(Compare(Script("quiet.sh", OldBench("")), args), std::chrono::seconds(120));
  const std::string noisy = Script("noisy.sh", OldBench("head -c 268435456 /dev/zero >&2"));
  const MeasuredRun run = RunMeasured(Compare(noisy, args), std::chrono::seconds(120));
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_LT(run.peak_kb, quiet.peak_kb + 64 * 1024)
      << "peak " << run.peak_kb << " KB, quiet " << quiet.peak_kb << " KB";
  // And when the noisy bench fails, its last lines are said, bounded.
  const std::string failing = Script("failing.sh",
                                     "#!/bin/sh\nhead -c 10000000 /dev/zero | tr '\\0' 'x' >&2\n"
                                     "echo >&2\necho 'the last words' >&2\nexit 3\n");
  const ProgramResult failed =
      RunProgram(Compare(failing, {"--rounds", "1", "--seconds", "2"}), std::chrono::seconds(60));
  EXPECT_EQ(failed.status, 3) << failed.err.substr(0, 500);
  EXPECT_NE(failed.err.find("the last words\n"), std::string::npos);
  EXPECT_NE(failed.err.find(" bytes of its stderr before these left out]"), std::string::npos);
  EXPECT_LT(failed.err.size(), 20000u);
}

// A program the older bench leaves in the background holds its output
// open; compare waits for the bench, not for that program.
TEST_F(CompareRun, ABackgroundChildOfTheOldProgramIsNotWaitedFor) {
  const std::string pid_file = (dir_.path() / "sleeper.pid").string();
  const std::string script = Script("leaves.sh", OldBench("sleep 300 &\necho $! > '" + pid_file + "'"));
  const ProgramResult result =
      RunProgram(Compare(script, {"--rounds", "1", "--seconds", "2", "--json"}), std::chrono::seconds(100));
  if (const std::string pid = ReadWhole(pid_file); !pid.empty()) ::kill(std::stoi(pid), SIGKILL);
  ASSERT_FALSE(result.timed_out) << "compare waited for the sleeper";
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(OutputLines(result.out).size(), 1u) << result.out;
}

// A closed terminal's SIGHUP, like SIGINT and SIGTERM, ends the rounds and
// compares what was measured.
TEST_F(CompareRun, AnInterruptComparesWhatWasMeasured) {
  for (const int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    RunOptions options;
    options.timeout = std::chrono::seconds(60);
    options.signal = signal;
    // In round 1's second bench, this program's, a few seconds in: the
    // older bench before it is a script that ends at once.
    options.signal_after = std::chrono::milliseconds(4500);
    const ProgramResult result =
        RunProgramWith(Compare(Script("old.sh", OldBench("")), {"--rounds", "3", "--seconds", "8", "--json"}), options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("interrupted; comparing what was measured"), std::string::npos) << result.err;
    const std::vector<std::string> lines = OutputLines(result.out);
    ASSERT_EQ(lines.size(), 1u) << result.out;
    const nlohmann::json object = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(object.at("old").at("figures"), 2) << "the script's steady seconds";
    EXPECT_GE(object.at("new").at("figures"), 1);
    EXPECT_EQ(object.at("rounds"), 1) << "round 1's pair, cut short";
  }
}

// Ctrl-C on a terminal goes to the whole foreground group: the bench must
// get it once, from compare, and what was measured is compared.
TEST_F(CompareRun, CtrlCOnATerminalComparesWhatWasMeasured) {
  const std::vector<std::string> argv = Compare(AiTest(), {"--rounds", "2", "--seconds", "3"});
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  std::string seen;
  const auto read_for = [&](std::chrono::milliseconds how_long, const char* until) {
    const auto deadline = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < deadline && (until == nullptr || seen.find(until) == std::string::npos)) {
      pollfd ready{terminal, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(terminal, buffer, sizeof buffer);
      if (n <= 0) return false;  // the program has ended
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  };
  read_for(std::chrono::seconds(30), "round 1 of 2, map ring.map: NEW bench");
  // Two seconds into NEW's bench: one steady second measured.
  read_for(std::chrono::milliseconds(2300), nullptr);
  const char ctrl_c = '\x03';
  ASSERT_EQ(::write(terminal, &ctrl_c, 1), 1);
  read_for(std::chrono::seconds(30), "\x04");  // to the end
  ::close(terminal);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << seen;
  EXPECT_NE(seen.find("interrupted; comparing what was measured"), std::string::npos) << seen;
  EXPECT_NE(seen.find("\nmap ring.map 6x5 "), std::string::npos) << seen;
  EXPECT_EQ(seen.find("signal"), std::string::npos) << seen;
}

// Both sides are told, and given the same bench options.
TEST_F(CompareRun, BothSidesAreToldAndGivenTheSameOptions) {
  const std::string args_file = (dir_.path() / "args").string();
  const std::string script = Script(
      "old.sh", OldBench("echo \"$@\" > '" + args_file + "'", "{\"tracer\":\"plain\",\"buildType\":\"Elsewhere\"}"));
  const int cpu = SomeAllowedCpu();
  const ProgramResult result = RunProgram(
      Compare(script, {"--rounds", "1", "--seconds", "2", "--pin", std::to_string(cpu), "--tracer", "plain"}),
      std::chrono::seconds(60));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadWhole(args_file),
            "bench --seconds 2 --json --map " + map_ + " --pin " + std::to_string(cpu) + " --tracer plain\n");
  EXPECT_NE(result.err.find("ai_test compare: OLD " + script + ": ai_test 0.9.0\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("ai_test compare: NEW " + AiTest() + ": ai_test "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(", build type "), std::string::npos) << result.err;
  // Stdout: the header, then the map.
  const std::vector<std::string> lines = OutputLines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  EXPECT_EQ(lines[0].rfind("OLD " + script + " (ai_test 0.9.0); NEW " + AiTest() + " (ai_test ", 0), 0u) << lines[0];
  // The build types differ: said on stderr. The tracers agree: NEW ran plain.
  EXPECT_NE(result.err.find("warning: OLD was built as \"Elsewhere\", NEW as \""), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("the tracer"), std::string::npos) << result.err;
  if (RunAiTest({"--version", "--verbose"}).out.find("\ntracer avx2\n") != std::string::npos) {
    const ProgramResult other =
        RunProgram(Compare(script, {"--rounds", "1", "--seconds", "2"}), std::chrono::seconds(60));
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(other.err.find("warning: OLD ran the tracer \"plain\", NEW \"avx2\""), std::string::npos) << other.err;
  }
}

// The progress of the longest plan the options allow: 1000 rounds of a day
// on 13 maps is 2,246,400,000 s, beyond a 32-bit count.
TEST_F(CompareRun, TheLongestPlanCountsItsSecondsRight) {
  std::vector<std::string> args = {"--rounds", "1000", "--seconds", "86400"};
  for (int i = 1; i < 13; ++i) args.insert(args.end(), {"--map", map_});
  // An OLD that fails at once ends the plan after its first progress line.
  const ProgramResult result = RunProgram(Compare(FailingProgram(), args), std::chrono::seconds(30));
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("round 1 of 1000, map ring.map: OLD bench, about 2246400000 s left\n"), std::string::npos)
      << result.err;
  for (const char* bad : {"1001", "0"}) {
    EXPECT_EQ(RunProgram(Compare(AiTest(), {"--rounds", bad})).status, 2) << bad;
  }
  EXPECT_EQ(RunProgram(Compare(AiTest(), {"--seconds", "86401"})).status, 2);
}

#endif

}  // namespace
}  // namespace vorlent::testing
