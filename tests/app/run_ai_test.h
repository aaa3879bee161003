// Runs the ai_test binary named by VORLENT_AI_TEST and captures its output.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_env.h"

namespace vorlent::testing {

// status -1 with nothing captured when VORLENT_AI_TEST is not set.
inline ProgramResult RunAiTest(const std::vector<std::string>& args) {
  const std::string binary = AiTest();
  if (binary.empty()) return {};
  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

// Every --tracer name the program runs on this CPU: avx2, gfni and avx512 only
// where `ai_test --version --verbose` says auto picks them or a wider form.
inline std::vector<std::string> TracersThisCpuRuns() {
  std::vector<std::string> names{"auto", "literal", "frontier", "plain"};
  const std::string version = RunAiTest({"--version", "--verbose"}).out;
  const bool avx512 = version.find("\ntracer avx512\n") != std::string::npos;
  const bool gfni = avx512 || version.find("\ntracer gfni\n") != std::string::npos;
  if (gfni || version.find("\ntracer avx2\n") != std::string::npos) names.push_back("avx2");
  if (gfni) names.push_back("gfni");
  if (avx512) names.push_back("avx512");
  return names;
}

}  // namespace vorlent::testing
