// What the game core needs from the outside world. The window, the console
// commands, the scenario runner, the bench and the tests each provide one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "world/run_error.h"

namespace vorlent {

// Bits of the key-state word: the key is down now; it was pressed since the
// previous query of it.
inline constexpr std::uint16_t kKeyIsDown = 0x8000;
inline constexpr std::uint16_t kKeyWasPressed = 0x0001;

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
  // Ends the program at once. `cause` is the run-time error that ended it,
  // or null when the program was asked to end; what that means for the
  // process is the caller's (the command line maps it to an exit status).
  // Platforms that must not exit (tests, the headless commands) throw
  // ProgramEnded instead, so nothing of the caller runs on.
  [[noreturn]] virtual void EndProgram(const RunError* cause) = 0;
};

// Thrown by platforms that do not exit the process when the program ends.
struct ProgramEnded {
  std::optional<RunError> cause;  // empty when the program was asked to end
};

// Throws ProgramEnded with a copy of `cause` (none when null).
[[noreturn]] inline void ThrowProgramEnded(const RunError* cause) {
  ProgramEnded ended;
  if (cause != nullptr) ended.cause = *cause;
  throw ended;
}

}  // namespace vorlent
