// Children side by side on POSIX systems: posix_spawn, both pipes read with
// poll, the limit and the stop flag looked at between reads.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/cli/child_process.h"

// POSIX leaves this declaration to the program; passing it to posix_spawnp gives the child this
// process's environment.
extern char** environ;

namespace vorlent {

namespace {

// How often a waiting call looks at the stop flag.
constexpr std::chrono::milliseconds kStopLook{50};

// Owns both ends of a pipe. Close marks an end with -1, so closing it again does nothing, and the
// destructor covers the early returns.
struct Pipe {
  int fd[2] = {-1, -1};
  ~Pipe() { CloseBoth(); }
  void Close(int end) {
    if (fd[end] >= 0) ::close(fd[end]);
    fd[end] = -1;
  }
  void CloseBoth() {
    Close(0);
    Close(1);
  }
};

}  // namespace

LimitedChildRun RunChildLimited(const std::vector<std::string>& argv, const ChildLimits& limits) {
  LimitedChildRun result;
  ChildRun& run = result.run;
  const auto start = std::chrono::steady_clock::now();
  // Close-on-exec, so that a child started meanwhile by another thread does
  // not hold these pipes open.
  Pipe out, err;
  // Also taken when only the second pipe fails; the first is then closed by its destructor.
  if (::pipe2(out.fd, O_CLOEXEC) != 0 || ::pipe2(err.fd, O_CLOEXEC) != 0) {
    run.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made at 1 and 2 do not inherit close-on-exec, so the child keeps them while the
  // original ends close.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write ends must go, or reading would never reach the end of a stream even after
  // the child has exited.
  out.Close(1);
  err.Close(1);
  if (rc != 0) {
    run.error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return result;
  }
  run.started = true;
  const auto deadline = start + limits.timeout;
  bool killed = false;
  // Sets the flag that tells the caller why. Where run.error already holds the reason, killed
  // itself is passed.
  const auto end_child = [&](bool& why) {
    why = true;
    ::kill(pid, SIGKILL);
    killed = true;
  };
  char buffer[65536];
  pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
  while (!killed && (fds[0].fd >= 0 || fds[1].fd >= 0)) {
    auto wait = kStopLook;
    if (limits.timeout.count() > 0) {
      // The cast drops fractions, so a millisecond is added to avoid waking just before the
      // deadline: 20.7 ms left becomes 20, then a wait of 21.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        end_child(result.timed_out);
        break;
      }
      wait = std::min(wait, left + std::chrono::milliseconds(1));
    }
    if (limits.stop != nullptr && limits.stop->load()) {
      end_child(result.stopped);
      break;
    }
    const int ready = ::poll(fds, 2, static_cast<int>(wait.count()));
    if (ready < 0 && errno != EINTR) {
      run.error = std::string("cannot wait for its output: ") + std::strerror(errno);
      end_child(killed);
      break;
    }
    for (int k = 0; k < 2 && ready > 0; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        // poll ignores negative descriptors, so the other stream is still read; the loop ends once
        // both are -1.
        fds[k].fd = -1;  // the end of that stream (or a read error: nothing more from it)
        continue;
      }
      const auto bytes = static_cast<std::size_t>(n);
      if (k == 0) {
        // The chunk that would pass the limit is not kept: with a limit of 100 and 90 held,
        // reading 20 more ends the child and leaves 90.
        if (run.out.size() + bytes > limits.max_out) {
          run.error = "it wrote more than " + std::to_string(limits.max_out) + " bytes";
          end_child(killed);
          break;
        }
        run.out.append(buffer, bytes);
      } else if (run.err.size() < limits.max_err) {
        // Only what fits is kept, but the pipe is still emptied so that the child does not block
        // on a full one.
        run.err.append(buffer, std::min(bytes, limits.max_err - run.err.size()));
      }
    }
  }
  int wstatus = 0;
  // Needed after a kill as well: it collects the exit status and keeps the child from staying
  // behind as a zombie.
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
  // Signals count as an interrupt from elsewhere only when this call did not end the child itself.
  result.interrupted = !killed && (run.signal == SIGINT || run.signal == SIGTERM || run.signal == SIGHUP);
  result.took = std::chrono::steady_clock::now() - start;
  return result;
}

}  // namespace vorlent
