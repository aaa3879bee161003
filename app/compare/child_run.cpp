/*
 * Spawns a program with stdout on a pipe and stderr in a temporary file, drains the pipe, and only
 * then waits for the exit. A child that fills the pipe blocks until it is read, so waiting first
 * could hang both. After a successful spawn each path ends in that same wait, so a killed child is
 * reaped too.
 */
#include "app/compare/child_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace vorlent {

volatile std::sig_atomic_t g_child_pid = 0;

namespace {

// Closes the descriptors it holds when it goes out of scope.
struct Fds {
  int fd[2] = {-1, -1};
  ~Fds() {
    for (const int f : fd)
      if (f >= 0) ::close(f);
  }
};

// The child wrote through a duplicate of this descriptor and so moved the shared offset to the
// end; without the rewind the first read would return nothing.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, std::size_t max_out) {
  ChildRun run;
  Fds out_pipe;
  if (::pipe2(out_pipe.fd, O_CLOEXEC) != 0) {
    run.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return run;
  }
  // stderr into an unnamed file: read only after the child has ended, so
  // that one pipe alone is read while it runs.
  std::FILE* err_file = std::tmpfile();
  if (err_file == nullptr) {
    run.error = std::string("cannot make a temporary file: ") + std::strerror(errno);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, ::fileno(err_file), 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The error number comes back as the result, not in errno.
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe.fd[1]);
  // While the parent holds a write end, the read below cannot meet end of file. The -1 keeps ~Fds
  // from closing this number a second time.
  out_pipe.fd[1] = -1;
  if (rc != 0) {
    std::fclose(err_file);
    run.error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return run;
  }
  run.started = true;
  g_child_pid = pid;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out_pipe.fd[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      run.error = std::string("cannot read its output: ") + std::strerror(errno);
      ::kill(pid, SIGKILL);
      break;
    }
    // Tested before the append, so out never exceeds max_out: with a limit of 5000, reads of 4096
    // and 1000 bytes leave 4096 in out.
    if (run.out.size() + static_cast<std::size_t>(n) > max_out) {
      run.error = "it wrote more than " + std::to_string(max_out) + " bytes";
      ::kill(pid, SIGKILL);
      break;
    }
    run.out.append(buffer, static_cast<std::size_t>(n));
  }
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  g_child_pid = 0;
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
  run.err = ReadAll(::fileno(err_file));
  std::fclose(err_file);
  return run;
}

}  // namespace vorlent
