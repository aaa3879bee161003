/*
 * Writes messages to standard error and ends the program by throwing ProgramEnded, with a copy of
 * the cause if there is one.
 */
#include "app/console_platform.h"

#include <cstdio>

namespace vorlent {

void ConsolePlatform::MessageBox(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

void ConsolePlatform::EndProgram(int status, const RunError* cause) {
  ProgramEnded ended{status, std::nullopt};
  if (cause != nullptr) ended.cause = *cause;
  throw ended;
}

}  // namespace vorlent
