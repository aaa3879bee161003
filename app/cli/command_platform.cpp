/*
 * Sends text to stderr by its length and ends the program with an exception that holds its own
 * copy of the error.
 */
#include "app/cli/command_platform.h"

#include <cstdio>

namespace vorlent {

void CommandPlatform::MessageBox(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

void CommandPlatform::EndProgram(int status, const RunError* cause) {
  ProgramEnded ended{status, std::nullopt};
  if (cause != nullptr) ended.cause = *cause;
  throw ended;
}

}  // namespace vorlent
