// The system seam on POSIX systems (Linux first).
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/cli/system.h"

namespace vorlent {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Atomic because a signal may arrive while SetInterruptHandler swaps it: the interrupt sees either
// the old function or the new one. Null means there is nothing to call.
std::atomic<InterruptHandler> g_interrupt_handler{nullptr};

void OnInterrupt(int signal) {
  if (const InterruptHandler handler = g_interrupt_handler.load()) handler(signal);
}

}  // namespace

void PrepareStandardStreams() {
  // A closed standard stream would be handed to the next file opened, and
  // the output meant for it would land in that file. /dev/null opened
  // read-only takes its place, so that writes to it fail and are reported.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

std::string ProgramPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? "" : exe.string();
}

std::string ProgramFolder() {
  const std::filesystem::path exe = ProgramPath();
  return exe.has_parent_path() ? exe.parent_path().string() : "";
}

std::tm UtcTime(std::time_t time) {
  std::tm utc{};
  ::gmtime_r(&time, &utc);
  return utc;
}

void InstallInterruptHandling(InterruptHandler handler) {
  g_interrupt_handler.store(handler);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  // The zeroed flags leave out SA_RESTART, so an interrupt makes a blocking read or waitpid return
  // EINTR; the loops in RunChild retry for that reason. The mask holds back the other interrupts
  // while one is handled, so two handlers do not nest.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (int s : kInterrupts) sigaddset(&action.sa_mask, s);
  for (int s : kInterrupts) {
    // A signal the caller ignores (nohup) stays ignored.
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

InterruptHandler SetInterruptHandler(InterruptHandler handler) { return g_interrupt_handler.exchange(handler); }

const char* InterruptName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

// Within the handler the signal is blocked, so raise returns and the handler can finish its last
// steps. Where the signal is not blocked, raise ends the program at once.
void EndByInterrupt(int signal) {
  // The default action, delivered once the handler returns.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

const char* PathSeparators() { return "/"; }

unsigned ProcessId() { return static_cast<unsigned>(::getpid()); }

bool ExistsAsOtherThanAFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

std::FILE* OpenInPlace(const std::string& path, int& error) {
  // O_NONBLOCK only for the open, so that a FIFO nobody reads fails with
  // ENXIO instead of waiting; the writes themselves may wait as usual.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  std::FILE* file = nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  // fdopen comes last, so `file` is still null if changing the flags failed. The error is saved
  // before close, which may overwrite errno.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 || (file = ::fdopen(fd, "wb")) == nullptr) {
    error = errno;
    ::close(fd);
  }
  return file;
}

std::FILE* CreateNewFile(const std::string& path, const std::string& like, int& error) {
  struct stat old {};
  // The mode given to open is cut by the umask, so the old permissions need a separate fchmod:
  // under umask 022 a new file gets 0644, while an old mode of 0100664 masked with 07777 restores
  // 0664.
  const bool replaces = ::stat(like.c_str(), &old) == 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  // The replacement keeps the permissions of the file it replaces.
  if (replaces) ::fchmod(fd, old.st_mode & 07777);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = errno;
    ::close(fd);
    ::unlink(path.c_str());
  }
  return file;
}

// fsync covers only bytes the kernel already has, so the caller must flush the stdio buffer first.
bool SyncFile(std::FILE* file) { return ::fsync(::fileno(file)) == 0; }

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: some file systems cannot sync a folder
  ::close(fd);
}

// rename replaces `to` in one step but works only within one file system, which is why the
// temporary file lies beside its destination.
bool MoveIntoPlace(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const char* path) { return ::unlink(path) == 0; }

// The stream keeps the addresses of data_ and size_ and updates them on fflush or fclose, so the
// object must stay where it is.
ScratchStream::ScratchStream() : file_(open_memstream(&data_, &size_)) {}

ScratchStream::~ScratchStream() {
  // fclose may still move the buffer, so it has to come before the free.
  if (file_ != nullptr) std::fclose(file_);
  std::free(data_);
}

std::string ScratchStream::Text() {
  if (file_ == nullptr) return {};
  std::fflush(file_);
  return std::string(data_, size_);
}

#ifdef __linux__
bool AllowedCpus(std::vector<int>& cpus, std::string& error) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    error = std::string("cannot read the CPUs this process may use: ") + std::strerror(errno);
    return false;
  }
  cpus.clear();
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  }
  return true;
}

bool RunOnlyOn(int cpu, std::string& error) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  // Pid 0 means the calling thread; threads it creates afterwards inherit the binding, those
  // already running do not.
  if (::sched_setaffinity(0, sizeof one, &one) != 0) {
    error = "cannot run on CPU " + std::to_string(cpu) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
#else
bool AllowedCpus(std::vector<int>&, std::string& error) {
  error = "pinning to a CPU is not supported on this system";
  return false;
}

bool RunOnlyOn(int, std::string& error) {
  error = "pinning to a CPU is not supported on this system";
  return false;
}
#endif

bool DisplayNamedByEnvironment() { return true; }

bool SucceedsInChild(const std::function<void()>& start, std::chrono::milliseconds timeout) {
  std::fflush(nullptr);  // nothing buffered may be written twice
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    // Only the calling thread exists after fork, so a lock another thread held at that moment
    // stays locked here.
    start();
    ::_exit(0);  // no exit handlers: they belong to the parent
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    // Polls every 5 ms, because waitpid has no timeout of its own. The child is checked before the
    // deadline, so even a timeout of 0 looks once.
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace vorlent
