// Runs a program as a child process with its output captured, for tests that
// check the command line from outside.
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vorlent::testing {

struct ProgramResult {
  int status = -1;  // exit status; -1 when killed by a signal or timed out
  int signal = 0;   // the signal that ended it, 0 if none
  bool timed_out = false;
  std::string out, err;  // stdout and stderr
};

// How RunCaptured starts the child and what it does while the child runs.
struct ChildSetUp {
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
  std::string working_dir;  // "": the test's own
  // Non-zero: an interrupt once the child has run that long (SIGINT; on
  // Windows Ctrl-Break); `interrupted` tells whether it could be sent.
  std::chrono::milliseconds interrupt_after{0};
  bool* interrupted = nullptr;
  const std::string* input = nullptr;  // written into its stdin; nullptr: the null device
};

}  // namespace vorlent::testing

#ifdef _WIN32
// RunProgram alone; the hostile set-ups of RunProgramWith are POSIX's.
#include "tests/support/run_program_windows.h"
#else
extern char** environ;

namespace vorlent::testing {

// Waits for the child `pid`, killing it once `deadline` has passed, and
// records how it ended in `result`.
inline void WaitForChild(pid_t pid, std::chrono::steady_clock::time_point deadline, ProgramResult& result) {
  int wstatus = 0;
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!result.timed_out && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
}

// RunProgram's child with posix_spawn.
inline ProgramResult RunCaptured(const std::vector<std::string>& argv, const ChildSetUp& setup) {
  TempDir dir;
  const std::string out_path = (dir.path() / "out").string(), err_path = (dir.path() / "err").string();
  int input_pipe[2] = {-1, -1};
  if (setup.input != nullptr && ::pipe2(input_pipe, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!setup.working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, setup.working_dir.c_str());
  if (setup.input != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, input_pipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ProgramResult result;
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (setup.input != nullptr) {
    ::close(input_pipe[0]);
    for (std::size_t at = 0; rc == 0 && at < setup.input->size();) {
      const ssize_t n = ::write(input_pipe[1], setup.input->data() + at, setup.input->size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(input_pipe[1]);
  }
  if (rc != 0) {
    result.err = "cannot start " + argv[0];
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + setup.timeout;
  if (setup.interrupt_after.count() > 0) {
    std::this_thread::sleep_for(setup.interrupt_after);
    const bool sent = ::kill(pid, SIGINT) == 0;
    if (setup.interrupted != nullptr) *setup.interrupted = sent;
  }
  WaitForChild(pid, deadline, result);
  result.out = ReadWhole(out_path);
  result.err = ReadWhole(err_path);
  return result;
}

// How RunProgramWith sets up the child beyond RunProgram's defaults.
struct RunOptions {
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
  std::string stdout_path;  // stdout goes to this file instead of being captured ("/dev/full")
  bool close_stdout = false;
  // stdout is a pipe that the parent closes after the first line, with
  // SIGPIPE ignored in the child: the writer's next write fails with EPIPE.
  bool stdout_reader_leaves = false;
  // With stdout_reader_leaves: SIGPIPE keeps its default action, as behind
  // a shell's `| head`, where the program itself must handle it.
  bool default_sigpipe = false;
  std::size_t memory_limit = 0;     // RLIMIT_AS in bytes, 0: none
  std::size_t file_size_limit = 0;  // RLIMIT_FSIZE in bytes, 0: none
  // Sent to the child `signal_after` after its start, 0: none.
  int signal = 0;
  std::chrono::milliseconds signal_after{0};
  std::vector<std::pair<std::string, std::string>> env;  // set ("" value: unset) in the child
};

// RunProgram with the child set up as `options` says. Between fork and
// exec the child calls only async-signal-safe functions.
inline ProgramResult RunProgramWith(const std::vector<std::string>& argv, const RunOptions& options) {
  TempDir dir;
  const std::string out_path = (dir.path() / "out").string(), err_path = (dir.path() / "err").string();
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The child's environment, built before the fork.
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : options.env) replaced = replaced || entry.rfind(name + "=", 0) == 0;
    if (!replaced) env_text.push_back(entry);
  }
  for (const auto& [name, value] : options.env)
    if (!value.empty()) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  int pipe_fds[2] = {-1, -1};
  if (options.stdout_reader_leaves && ::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  const std::string stdout_target = options.stdout_path.empty() ? out_path : options.stdout_path;

  ProgramResult result;
  const pid_t pid = ::fork();
  if (pid < 0) return result;
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    if (options.stdout_reader_leaves) {
      ::dup2(pipe_fds[1], 1);
      ::signal(SIGPIPE, options.default_sigpipe ? SIG_DFL : SIG_IGN);
    } else if (options.close_stdout) {
      ::close(1);  // last, so that no file opened here takes its number
    } else {
      ::dup2(::open(stdout_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    }
    if (options.memory_limit != 0) {
      const rlimit limit{options.memory_limit, options.memory_limit};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    if (options.file_size_limit != 0) {
      const rlimit limit{options.file_size_limit, options.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  if (options.signal != 0) {
    std::this_thread::sleep_for(options.signal_after);
    ::kill(pid, options.signal);
  }
  if (options.stdout_reader_leaves) {
    ::close(pipe_fds[1]);
    // Read up to the first line break (or the deadline), then go away.
    char c = 0;
    pollfd ready{pipe_fds[0], POLLIN, 0};
    while (std::chrono::steady_clock::now() < deadline && ::poll(&ready, 1, 50) >= 0) {
      if (ready.revents == 0) continue;
      if (::read(pipe_fds[0], &c, 1) != 1) break;
      result.out += c;
      if (c == '\n') break;
    }
    ::close(pipe_fds[0]);
  }
  WaitForChild(pid, deadline, result);
  if (!options.stdout_reader_leaves && options.stdout_path.empty() && !options.close_stdout)
    result.out = ReadWhole(out_path);
  result.err = ReadWhole(err_path);
  return result;
}

}  // namespace vorlent::testing
#endif

namespace vorlent::testing {

// Runs argv[0] with the given arguments; stdout and stderr go to files in a
// temporary folder, stdin is the null device. A run that outlives
// `timeout` is killed and reported as timed out. A non-empty `working_dir`
// is the child's current folder (argv[0] must then be an absolute path).
inline ProgramResult RunProgram(const std::vector<std::string>& argv,
                                std::chrono::milliseconds timeout = std::chrono::seconds(20),
                                const std::string& working_dir = "") {
  ChildSetUp setup;
  setup.timeout = timeout;
  setup.working_dir = working_dir;
  return RunCaptured(argv, setup);
}

// RunProgram, and an interrupt for the child once it has run `after`:
// Ctrl-C's SIGINT, on Windows a Ctrl-Break. `interrupted` tells whether it
// could be sent.
inline ProgramResult RunProgramInterrupted(const std::vector<std::string>& argv, std::chrono::milliseconds after,
                                           bool* interrupted = nullptr) {
  ChildSetUp setup;
  setup.timeout = after + std::chrono::seconds(20);
  setup.interrupt_after = after;
  setup.interrupted = interrupted;
  return RunCaptured(argv, setup);
}

// RunProgram with `input` written into the child's stdin through a pipe.
inline ProgramResult RunProgramWithInput(const std::vector<std::string>& argv, const std::string& input) {
  ChildSetUp setup;
  setup.input = &input;
  return RunCaptured(argv, setup);
}

}  // namespace vorlent::testing
