// Runs ai_test (the binary named by VORLENT_AI_TEST) in a shell and gathers
// its exit status and output.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vorlent::testing {

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `args` go to the program as they stand (no quoting); `env_prefix` goes
// before it, e.g. "env -u DISPLAY".
inline ProgramResult RunAiTest(const std::string& args, const std::string& env_prefix = "") {
  const char* program = std::getenv("VORLENT_AI_TEST");
  TempDir dir;
  const auto out = dir.path() / "out", err = dir.path() / "err";
  const std::string command = env_prefix + " '" + (program != nullptr ? program : "ai_test") + "' " + args + " >'" +
                              out.string() + "' 2>'" + err.string() + "' </dev/null";
  const int raw = std::system(command.c_str());
  ProgramResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadText(out);
  result.err = ReadText(err);
  return result;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace vorlent::testing
