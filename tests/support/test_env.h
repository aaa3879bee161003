// What CTest hands every test program through the environment (see
// vorlent_add_test in tests/CMakeLists.txt). Each reads as empty when the
// program runs outside CTest, and the tests that need it skip or fail.
#pragma once

#include <cstdlib>
#include <string>

namespace vorlent::testing {

inline std::string TestEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The repository's folder (VORLENT_SOURCE_DIR).
inline std::string SourceDir() { return TestEnv("VORLENT_SOURCE_DIR"); }

// The ai_test program under test (VORLENT_AI_TEST).
inline std::string AiTest() { return TestEnv("VORLENT_AI_TEST"); }

}  // namespace vorlent::testing
