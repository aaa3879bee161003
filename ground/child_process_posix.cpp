// Children on POSIX systems: posix_spawn into a process group of its own,
// both pipes read with poll, the child's end looked for between reads and
// the limits and the stop flag with it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "ground/child_output.h"
#include "ground/child_process.h"

extern char** environ;

namespace vorlent {

namespace {

// The process groups of the children running now, for a signal handler to
// walk without a lock: 0 a free slot, -1 one claimed for a child that is
// starting. A child that finds every slot taken stays in this program's
// group, where the terminal's Ctrl-C still reaches it.
constexpr int kGroupSlots = 256;
std::atomic<pid_t> g_groups[kGroupSlots];

std::atomic<pid_t>* ClaimGroupSlot() {
  for (std::atomic<pid_t>& slot : g_groups) {
    pid_t free = 0;
    if (slot.compare_exchange_strong(free, -1)) return &slot;
  }
  return nullptr;
}

// How often a waiting call looks at the time limit and the stop flag.
constexpr int kLookMs = 50;

// Closes the descriptors it holds when it goes out of scope.
struct Fds {
  int fd[2] = {-1, -1};
  ~Fds() {
    for (const int f : fd)
      if (f >= 0) ::close(f);
  }
  void CloseWriteEnd() {
    if (fd[1] >= 0) ::close(fd[1]);
    fd[1] = -1;
  }
};

// Reads what `fd` holds now without waiting: false at end of file or on an
// error other than "nothing yet" (then `error` is errno).
template <typename Keep>
bool ReadAvailable(int fd, Keep&& keep, int& error) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      if (!keep(buffer, static_cast<std::size_t>(n))) return false;
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
    error = errno;
    return false;
  }
}

bool SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// True once the child has ended; it stays unreaped, so that its pid (and
// its group's) cannot be reused while a handler may still signal it.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
  return info.si_pid == pid;
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, const ChildLimits& limits) {
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  // Close-on-exec, so that a child started meanwhile by another thread does
  // not hold these pipes open.
  Fds out_pipe, err_pipe;
  if (::pipe2(out_pipe.fd, O_CLOEXEC) != 0 || ::pipe2(err_pipe.fd, O_CLOEXEC) != 0 || !SetNonBlocking(out_pipe.fd[0]) ||
      !SetNonBlocking(err_pipe.fd[0])) {
    run.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe.fd[1], 2);
  std::atomic<pid_t>* const group = ClaimGroupSlot();
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (group != nullptr) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  out_pipe.CloseWriteEnd();
  err_pipe.CloseWriteEnd();
  if (rc != 0) {
    if (group != nullptr) group->store(0);
    run.error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return run;
  }
  run.started = true;
  if (group != nullptr) group->store(pid);
  const auto keep_out = [&](const char* data, std::size_t n) { return KeepChildOut(run, data, n, limits.max_out); };
  const auto keep_err = [&](const char* data, std::size_t n) {
    KeepChildErr(run, data, n, limits.err_kept);
    return true;
  };
  const auto deadline = start + limits.timeout;
  bool out_open = true, err_open = true, ended = false;
  // The child itself is waited for, not the end of its pipes: a program it
  // left in the background may hold them open for as long as it likes.
  // Once the child has ended, what its pipes hold is read and no more.
  // Both pipes shut: the child only has to end, which it mostly does within
  // a millisecond of closing them, so it is looked for after 1 ms, then 2,
  // 4, 8 and every 10 ms (a fixed 10 ms made every case of a suite 10 ms
  // dearer).
  int shut_wait_ms = 1;
  while (!ended) {
    int wait_ms = kLookMs;
    if (!out_open && !err_open) {
      wait_ms = shut_wait_ms;
      shut_wait_ms = std::min(2 * shut_wait_ms, 10);
    }
    if (limits.timeout.count() > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        run.timed_out = true;
        break;
      }
      wait_ms = static_cast<int>(std::min<long long>(wait_ms, left.count() + 1));
    }
    if (limits.stop != nullptr && limits.stop->load()) {
      run.stopped = true;
      break;
    }
    pollfd fds[2] = {{out_open ? out_pipe.fd[0] : -1, POLLIN, 0}, {err_open ? err_pipe.fd[0] : -1, POLLIN, 0}};
    if (::poll(fds, 2, wait_ms) < 0 && errno != EINTR) {
      run.error = std::string("cannot wait for its output: ") + std::strerror(errno);
      break;
    }
    ended = HasEnded(pid);
    int error = 0;
    if (out_open && (ended || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)) {
      out_open = ReadAvailable(out_pipe.fd[0], keep_out, error);
      if (error != 0) run.error = std::string("cannot read its output: ") + std::strerror(error);
      if (!run.error.empty()) break;
    }
    if (err_open && (ended || (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0))
      err_open = ReadAvailable(err_pipe.fd[0], keep_err, error);
  }
  const bool ended_here = !ended;
  // The whole group, as it is not reaped yet: a script's bench goes too.
  if (ended_here) ::kill(group != nullptr ? -pid : pid, SIGKILL);
  if (group != nullptr) group->store(0);
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
  run.interrupted = !ended_here && (run.signal == SIGINT || run.signal == SIGTERM || run.signal == SIGHUP);
  run.took = std::chrono::steady_clock::now() - start;
  return run;
}

void PassInterruptToChildren(int signal) {
  // To each child's whole group, as the terminal would have sent it.
  for (std::atomic<pid_t>& slot : g_groups) {
    const pid_t group = slot.load();
    if (group > 0) ::kill(-group, signal);
  }
}

}  // namespace vorlent
