// Runs the ai_test binary named by VORLENT_AI_TEST and captures its output.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace vorlent::testing {

using RunResult = ProgramResult;

inline std::string ReadAll(const std::string& path) { return ReadWhole(path); }

// status -1 with nothing captured when VORLENT_AI_TEST is not set.
inline RunResult RunAiTest(const std::vector<std::string>& args) {
  const char* binary = std::getenv("VORLENT_AI_TEST");
  if (binary == nullptr) return {};
  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

}  // namespace vorlent::testing
