// Children side by side on Windows: each child's stdout and stderr read by
// threads of their own while the caller waits on the process, the limit and
// the stop flag looked at between waits.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "app/cli/child_process.h"

namespace vorlent {

namespace {

constexpr DWORD kStopLookMs = 50;
// What a console's Ctrl-C gives a process's exit code.
constexpr DWORD kControlCExit = 0xC000013A;

// A child inherits every inheritable handle of its parent: the ends meant
// for one child are made inheritable only while that child starts, one
// start at a time.
std::mutex g_start_mutex;

// `arg` as the C runtime's parser of a command line reads it back.
std::string CommandLineWord(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    for (; it != arg.end() && *it == '\\'; ++it) ++backslashes;
    if (it == arg.end()) {
      out.append(backslashes * 2, '\\');
      break;
    }
    out.append(*it == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    out += *it;
  }
  return out + "\"";
}

struct Handle {
  HANDLE h = nullptr;
  ~Handle() { Close(); }
  void Close() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

// Reads `pipe` to its end into `text`, keeping at most `max` bytes; with
// `end_on_overflow`, more than `max` ends the reading and sets `overflowed`.
void ReadPipe(HANDLE pipe, std::string& text, std::size_t max, bool end_on_overflow, std::atomic<bool>& overflowed) {
  char buffer[65536];
  for (DWORD n = 0; ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0;) {
    if (text.size() + n > max) {
      if (end_on_overflow) {
        overflowed.store(true);
        return;
      }
      text.append(buffer, max - std::min(max, text.size()));
      continue;
    }
    text.append(buffer, n);
  }
}

}  // namespace

LimitedChildRun RunChildLimited(const std::vector<std::string>& argv, const ChildLimits& limits) {
  LimitedChildRun result;
  ChildRun& run = result.run;
  const auto start = std::chrono::steady_clock::now();
  Handle out_read, out_write, err_read, err_write, in;
  if (!CreatePipe(&out_read.h, &out_write.h, nullptr, 0) || !CreatePipe(&err_read.h, &err_write.h, nullptr, 0)) {
    run.error = "cannot make a pipe: Windows error " + std::to_string(GetLastError());
    return result;
  }
  in.h = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string line;
  for (const std::string& a : argv) line += (line.empty() ? "" : " ") + CommandLineWord(a);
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
    started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    start_error = GetLastError();
    for (HANDLE h : {in.h, out_write.h, err_write.h})
      if (h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
  }
  out_write.Close();
  err_write.Close();
  in.Close();
  if (!started) {
    run.error = "cannot start " + argv[0] + ": Windows error " + std::to_string(start_error);
    return result;
  }
  run.started = true;
  Handle process, thread;
  process.h = child.hProcess;
  thread.h = child.hThread;
  std::atomic<bool> out_overflowed{false}, err_unused{false};
  std::thread out_reader(ReadPipe, out_read.h, std::ref(run.out), limits.max_out, true, std::ref(out_overflowed));
  std::thread err_reader(ReadPipe, err_read.h, std::ref(run.err), limits.max_err, false, std::ref(err_unused));
  for (;;) {
    if (WaitForSingleObject(process.h, kStopLookMs) == WAIT_OBJECT_0) break;
    const bool late = limits.timeout.count() > 0 && std::chrono::steady_clock::now() - start >= limits.timeout;
    const bool stop = limits.stop != nullptr && limits.stop->load();
    if (late || stop || out_overflowed) {
      result.timed_out = late;
      result.stopped = stop && !late;
      TerminateProcess(process.h, 1);
      WaitForSingleObject(process.h, INFINITE);
      break;
    }
  }
  // The child is gone: its ends of the pipes are closed and the readers
  // reach their ends.
  out_reader.join();
  err_reader.join();
  if (out_overflowed) run.error = "it wrote more than " + std::to_string(limits.max_out) + " bytes";
  DWORD code = 0;
  GetExitCodeProcess(process.h, &code);
  result.interrupted = code == kControlCExit && !result.timed_out && !result.stopped;
  if (code >= 0xC0000000u) {
    run.signal = static_cast<int>(code);
  } else {
    run.status = static_cast<int>(code);
  }
  result.took = std::chrono::steady_clock::now() - start;
  return result;
}

}  // namespace vorlent
