// --tracer on the commands that trace, and the tracer --version --verbose
// names, through the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli/exit_status.h"
#include "tests/app/run_ai_test.h"

namespace vorlent {
namespace {

using testing::RunAiTest;

// Another CPU family has none of these: its build runs the portable tracers.
#if defined(__x86_64__)
bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
bool CpuHasGfni() { return CpuHasAvx2() && __builtin_cpu_supports("gfni"); }
bool CpuHasAvx512() { return CpuHasGfni() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }
#else
bool CpuHasAvx2() { return false; }
bool CpuHasGfni() { return false; }
bool CpuHasAvx512() { return false; }
#endif
// What auto runs on this CPU, read from the CPU here rather than asked of
// the tracers.
std::string AutoHere() { return CpuHasAvx512() ? "avx512" : CpuHasGfni() ? "gfni" : CpuHasAvx2() ? "avx2" : "plain"; }

std::string DefaultMap() { return testing::SourceDir() + "/maps/death.map"; }

class TracerOption : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  }
};

TEST_F(TracerOption, VersionVerboseNamesTheTracerAutoRunsHere) {
  const auto r = RunAiTest({"--version", "--verbose"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // Then the commit and the build type, which compare --run prints of each side.
  EXPECT_EQ(r.out.rfind(std::string("ai_test ") + VORLENT_VERSION + "\ntracer " + AutoHere() + "\ncommit ", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("\nbuild type "), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("\n")) << r.out;
  EXPECT_EQ(RunAiTest({"--version", "--verbos"}).status, kExitBadArguments);
}

// Each command that traces refuses a name it does not know in one line and
// before doing anything else.
TEST_F(TracerOption, UnknownNameIsRefusedByEveryCommand) {
  const std::string map = DefaultMap();
  const std::vector<std::vector<std::string>> commands = {{"bench", "--seconds", "1"},
                                                          {"trace", map, "--tank", "48,48"},
                                                          {"run", "scenario.json"},
                                                          {"sweep", map},
                                                          {"view", map}};
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args[0]);
    args.insert(args.end(), {"--tracer", "fastest"});
    const auto r = RunAiTest(args);
    if (args[0] == "view" && r.err == "ai_test: this build has no view window.\n") continue;
    EXPECT_EQ(r.status, kExitBadArguments) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--tracer"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'fastest'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

// avx2, gfni and avx512 run where the CPU has their instructions and are refused
// where it has not; every name the program knows gives the trace of the
// default tracer.
TEST_F(TracerOption, EveryTracerTracesAlikeAndTheWiderOnesNeedTheCpu) {
  const std::vector<std::string> trace{"trace", DefaultMap(), "--tank", "304,208"};
  const auto standard = RunAiTest(trace);
  ASSERT_EQ(standard.status, kExitOk) << standard.err;
  for (const std::string name : {"auto", "literal", "frontier", "plain", "avx2", "gfni", "avx512"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> args = trace;
    args.insert(args.end(), {"--tracer", name});
    const auto r = RunAiTest(args);
    if ((name == "avx2" && !CpuHasAvx2()) || (name == "gfni" && !CpuHasGfni()) ||
        (name == "avx512" && !CpuHasAvx512())) {
      EXPECT_EQ(r.status, kExitBadArguments);
      EXPECT_NE(r.err.find(name == "avx2"   ? "AVX2"
                           : name == "gfni" ? "GFNI"
                                            : "AVX-512BW"),
                std::string::npos)
          << r.err;
      continue;
    }
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, standard.out);
  }
}

}  // namespace
}  // namespace vorlent
