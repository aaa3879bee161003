// Another program run by this one: straight from an argument vector (no
// shell reads it), stdin from the null device, stdout captured, stderr kept
// in bounded memory, within the caller's limits. compare --run and the bench
// run one at a time; check runs many side by side from several threads.
// child_process_posix.cpp and child_process_windows.cpp each implement it
// for one system.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlent {

// Which part of a child's stderr is kept: its end (the last lines of a
// failed run, see child_output.h) or its start (a refusal's first line).
enum class ErrKept { kTail, kHead };

struct ChildLimits {
  std::size_t max_out = 0;               // stdout beyond this many bytes ends the child; 0 reads it and drops it
  ErrKept err_kept = ErrKept::kTail;     // stderr beyond kKeptErrorTailBytes (tail) or kKeptErrorHeadBytes is dropped
  std::chrono::milliseconds timeout{0};  // 0: no limit
  const std::atomic<bool>* stop = nullptr;  // the child is ended once it turns true
};

struct ChildRun {
  bool started = false;         // false: `error` says why it could not start
  int status = -1;              // exit status; -1 when a signal (or a crash) ended it
  int signal = 0;               // the signal that ended it (Windows: the crash's code)
  std::string out;              // stdout, up to the limit
  std::string err;              // the kept part of stderr; TailForMessage prints a tail
  std::uint64_t err_bytes = 0;  // all of stderr's bytes
  std::string error;            // why it could not start or be read
  bool timed_out = false;       // ended by the time limit
  bool stopped = false;         // ended because `stop` turned true
  // Ended by an interrupt (SIGINT, SIGTERM, SIGHUP; on Windows the
  // console's Ctrl-C), whether passed on by PassInterruptToChildren or sent
  // from elsewhere.
  bool interrupted = false;
  std::chrono::steady_clock::duration took{};
};

// Runs argv[0] (looked up on PATH when it names no folder) with argv and
// waits for it (for it alone: not for what it left running with its
// output), ending it once it outlives limits.timeout, writes more than
// limits.max_out bytes (then `error` says so) or limits.stop turns true.
// On POSIX the child leads a process group of its own, so that the
// terminal's Ctrl-C, which goes to the whole foreground group, reaches it
// once, from PassInterruptToChildren, and not twice. Safe to call from many
// threads at once: the pipes of one call never reach another's child.
ChildRun RunChild(const std::vector<std::string>& argv, const ChildLimits& limits = {});
// RunChild with only a limit on stdout, as compare and the bench use it.
inline ChildRun RunChild(const std::vector<std::string>& argv, std::size_t max_out) {
  ChildLimits limits;
  limits.max_out = max_out;
  return RunChild(argv, limits);
}

// Hands `signal` on to every child RunChild is running and to their process
// groups (a script's bench gets it too); safe in a handler. On Windows the
// console's Ctrl-C reaches the children by itself.
void PassInterruptToChildren(int signal);

}  // namespace vorlent
