// Other programs run side by side, each within a time limit, for a command
// that keeps several at work at once (check). RunChild in system.h runs one
// at a time and waits as long as it takes; this one can be called from many
// threads together. child_process_posix.cpp and child_process_windows.cpp
// each implement it for one system.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "app/cli/system.h"

namespace vorlent {

struct ChildLimits {
  std::size_t max_out = 0;                  // stdout beyond this many bytes ends the child
  std::size_t max_err = 64 * 1024;          // stderr beyond this is dropped, the child goes on
  std::chrono::milliseconds timeout{0};     // 0: no limit
  const std::atomic<bool>* stop = nullptr;  // the child is ended once it turns true
};

struct LimitedChildRun {
  ChildRun run;            // as RunChild reports it
  bool timed_out = false;  // ended by the time limit
  bool stopped = false;    // ended because `stop` turned true
  // Ended by an interrupt from elsewhere (SIGINT, SIGTERM, SIGHUP; on
  // Windows the console's Ctrl-C): a terminal's Ctrl-C reaches a program's
  // children as well as the program.
  bool interrupted = false;
  std::chrono::steady_clock::duration took{};
};

// Runs argv[0] (looked up on PATH when it names no folder) with argv, stdin
// from the null device, stdout and stderr captured; waits for it, killing it
// once it outlives limits.timeout, writes more than limits.max_out bytes or
// limits.stop turns true. Pipes and handles of one call never reach the
// children of another.
LimitedChildRun RunChildLimited(const std::vector<std::string>& argv, const ChildLimits& limits);

}  // namespace vorlent
