// Runs another program the way `compare --run` needs it: straight from an
// argument vector (no shell reads it), stdout captured, stderr kept aside
// for when the run fails.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

namespace vorlent {

struct ChildRun {
  bool started = false;  // false: `error` says why it could not start
  int status = -1;       // exit status; -1 when a signal ended it
  int signal = 0;        // the signal that ended it
  std::string out;       // stdout, up to the limit
  std::string err;       // stderr
  std::string error;     // why it could not start or be read
};

// The pid of the child that runs, 0 between runs: a signal handler may pass
// an interrupt on to it.
extern volatile std::sig_atomic_t g_child_pid;

// Runs argv[0] (looked up on PATH when it holds no '/') with argv, stdin
// from /dev/null; waits for it. Output beyond `max_out` bytes ends the child
// (SIGKILL) with `error` set.
ChildRun RunChild(const std::vector<std::string>& argv, std::size_t max_out);

}  // namespace vorlent
