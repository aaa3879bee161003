// What the game core needs from the outside world. The window, the console
// bench, the scenario runner and the tests each provide one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "world/run_error.h"

namespace vorlent {

// Exit statuses of the program: see the command line's contract.
inline constexpr int kExitOk = 0;
inline constexpr int kExitLoadFailed = 1;
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitRunError = 3;
inline constexpr int kExitOutputFailed = 4;

class Platform {
 public:
  virtual ~Platform() = default;

  // Serves every pending window event once, then returns.
  virtual void Yield() = 0;
  // A modal message box with an OK button only; returns when it is closed.
  virtual void MessageBox(std::string_view text) = 0;
  // Asynchronous key state of a virtual-key code: non-zero while the key is
  // down or when it was pressed since the previous query of it.
  virtual std::uint16_t GetAsyncKeyState(std::int32_t virtual_key) = 0;
  // Ends the program at once with the exit status; `cause` is the error that
  // ended it, or null. Platforms that must not exit (tests, the scenario
  // runner) throw ProgramEnded instead, so nothing of the caller runs on.
  [[noreturn]] virtual void EndProgram(int status, const RunError* cause) = 0;
};

// Thrown by platforms that do not exit the process when the program ends.
struct ProgramEnded {
  int status = kExitOk;
  std::optional<RunError> cause;
};

}  // namespace vorlent
