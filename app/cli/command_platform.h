// The platform of the window-less subcommands: message boxes go to stderr,
// nothing yields, no key is ever down, and the end of the program is thrown
// as ProgramEnded so that the command returns its exit status.
#pragma once

#include "world/platform.h"

namespace vorlent {

struct CommandPlatform : Platform {
  void Yield() override {}
  // Writes the text and a line break to stderr.
  void MessageBox(std::string_view text) override;
  std::uint16_t GetAsyncKeyState(std::int32_t) override { return 0; }
  // Throws ProgramEnded{status, cause}.
  [[noreturn]] void EndProgram(int status, const RunError* cause) override;
};

}  // namespace vorlent
