// Children on Windows: the pipes read without waiting while the caller
// waits on the process itself, the limits and the stop flag looked at
// between waits.
#include <windows.h>

#include <atomic>
#include <mutex>

#include "ground/child_output.h"
#include "ground/child_process.h"
#include "ground/command_line_word.h"

namespace vorlent {

namespace {

// What a console's Ctrl-C gives a process's exit code.
constexpr DWORD kControlCExit = 0xC000013A;
// The pipes' buffer: a child's output need not wait for each read.
constexpr DWORD kPipeBytes = 1 << 20;

// A child inherits every inheritable handle of its parent: the ends meant
// for one child are made inheritable only while that child starts, one
// start at a time.
std::mutex g_start_mutex;

std::string WindowsError(const std::string& what, DWORD code) {
  return what + ": Windows error " + std::to_string(code);
}

struct Handle {
  HANDLE h = nullptr;
  ~Handle() { Close(); }
  void Close() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

// Reads what the pipe `from` holds now, without waiting: false once it has
// been closed by every writer or on an error (then `error` holds the code).
template <typename Keep>
bool ReadAvailable(HANDLE from, Keep&& keep, DWORD& error) {
  char buffer[65536];
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(from, nullptr, 0, nullptr, &available, nullptr)) {
      const DWORD code = GetLastError();
      if (code != ERROR_BROKEN_PIPE) error = code;
      return false;
    }
    if (available == 0) return true;
    DWORD n = 0;
    if (!ReadFile(from, buffer, available < sizeof buffer ? available : sizeof buffer, &n, nullptr)) {
      const DWORD code = GetLastError();
      if (code != ERROR_BROKEN_PIPE) error = code;
      return false;
    }
    if (!keep(buffer, static_cast<std::size_t>(n))) return false;
  }
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, const ChildLimits& limits) {
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  Handle out_read, out_write, err_read, err_write, in;
  if (!CreatePipe(&out_read.h, &out_write.h, nullptr, kPipeBytes) ||
      !CreatePipe(&err_read.h, &err_write.h, nullptr, kPipeBytes)) {
    run.error = WindowsError("cannot make a pipe", GetLastError());
    return run;
  }
  in.h = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string line = CommandLineOf(argv);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.h;
  startup.hStdOutput = out_write.h;
  startup.hStdError = err_write.h;
  PROCESS_INFORMATION child{};
  BOOL started = FALSE;
  DWORD start_error = 0;
  {
    const std::lock_guard<std::mutex> one_start(g_start_mutex);
    for (HANDLE h : {in.h, out_write.h, err_write.h})
      if (h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    // No application name: the system looks argv[0] up as a command line's
    // first word is looked up, on PATH and with ".exe" added.
    started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    start_error = GetLastError();
    for (HANDLE h : {in.h, out_write.h, err_write.h})
      if (h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
  }
  out_write.Close();
  err_write.Close();
  in.Close();
  if (!started) {
    run.error = WindowsError("cannot start " + argv[0], start_error);
    return run;
  }
  run.started = true;
  Handle process, thread;
  process.h = child.hProcess;
  thread.h = child.hThread;
  const auto keep_out = [&](const char* data, std::size_t n) { return KeepChildOut(run, data, n, limits.max_out); };
  const auto keep_err = [&](const char* data, std::size_t n) {
    KeepChildErr(run, data, n, limits.err_kept);
    return true;
  };
  // The child itself is waited for, not the end of its pipes: a program it
  // started may hold them open for as long as it likes. Once the child has
  // ended, what its pipes hold is read and no more.
  bool out_open = true, err_open = true, ended = false;
  for (std::uint64_t read_before = 0; !ended;) {
    // No wait while output keeps coming: a child blocked on a full pipe
    // would otherwise idle for every wait.
    const std::uint64_t read_now = run.out.size() + run.err_bytes;
    ended = WaitForSingleObject(process.h, read_now != read_before ? 0 : 10) == WAIT_OBJECT_0;
    read_before = read_now;
    DWORD error = 0;
    if (out_open) out_open = ReadAvailable(out_read.h, keep_out, error);
    if (error != 0) run.error = WindowsError("cannot read its output", error);
    DWORD err_error = 0;
    if (err_open) err_open = ReadAvailable(err_read.h, keep_err, err_error);
    if (ended) break;
    run.timed_out = limits.timeout.count() > 0 && std::chrono::steady_clock::now() - start >= limits.timeout;
    run.stopped = !run.timed_out && limits.stop != nullptr && limits.stop->load();
    if (!run.error.empty() || run.timed_out || run.stopped) {
      TerminateProcess(process.h, 1);
      WaitForSingleObject(process.h, INFINITE);
      break;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process.h, &code);
  run.interrupted = ended && code == kControlCExit;
  if (code >= 0xC0000000u) {
    run.signal = static_cast<int>(code);
  } else {
    run.status = static_cast<int>(code);
  }
  run.took = std::chrono::steady_clock::now() - start;
  return run;
}

void PassInterruptToChildren(int) {}

}  // namespace vorlent
