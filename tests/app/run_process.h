// Runs `ai_test` with arguments and collects its stdout, stderr and status.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace vorlent::testing {

struct ProcessResult {
  int status = -1;
  std::string out, err;
};

// A single quote cannot stand inside single quotes in the shell, so each one closes the quotes,
// adds an escaped quote and opens them again: it's becomes 'it'\''s'.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The program named by VORLENT_AI_TEST, else the one this build made.
inline std::string AiTestProgram() {
  const char* path = std::getenv("VORLENT_AI_TEST");
  if (path != nullptr && *path != '\0') return path;
#ifdef VORLENT_AI_TEST_BUILT
  return VORLENT_AI_TEST_BUILT;
#else
  return {};
#endif
}

// `args` is shell text and is not quoted here, so callers pass values with spaces through Quote.
// popen carries only stdout, hence the file for stderr.
inline ProcessResult RunAiTest(const std::string& args) {
  TempDir dir;
  const std::string err_file = (dir.path() / "stderr").string();
  ProcessResult result;
  const std::string command = Quote(AiTestProgram()) + " " + args + " 2>" + Quote(err_file);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  // pclose waits for the program to end, so the stderr file is complete before it is read.
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(err_file, std::ios::binary);
  result.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

}  // namespace vorlent::testing
