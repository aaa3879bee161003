// The system seam on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/cli/system.h"

namespace vorlent {

namespace {

// What a console's Ctrl-C gives a process's exit code on Windows.
constexpr UINT kControlCExit = 0xC000013A;

std::atomic<InterruptHandler> g_interrupt_handler{nullptr};

int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

// The console's control events, on a thread of their own. Ctrl-C and
// Ctrl-Break are handled and the program goes on (the bench stops at its
// next frame); the console's closing, a log-off or a shutdown end the
// process once this returns, so the handler waits here for the program to
// end by itself, which Windows allows for a few seconds.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  const InterruptHandler handler = g_interrupt_handler.load();
  switch (event) {
    case CTRL_C_EVENT:
      if (handler != nullptr) handler(SIGINT);
      return TRUE;
    case CTRL_BREAK_EVENT:
      if (handler != nullptr) handler(SIGBREAK);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (handler != nullptr) handler(SIGTERM);
      Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}

std::FILE* StreamOf(HANDLE file, const char* mode, int& error) {
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_BINARY);
  if (fd < 0) {
    error = errno;
    CloseHandle(file);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, mode);
  if (stream == nullptr) {
    error = errno;
    _close(fd);
  }
  return stream;
}

}  // namespace

void PrepareStandardStreams() {
  // The formats the program prints end their lines with LF on every
  // system. A closed stream needs no stand-in here: Windows does not hand
  // its handle to the next file opened.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::string ProgramPath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string ProgramFolder() {
  const std::filesystem::path exe(ProgramPath());
  return exe.has_parent_path() ? exe.parent_path().generic_string() : "";
}

std::tm UtcTime(std::time_t time) {
  std::tm utc{};
  gmtime_s(&utc, &time);
  return utc;
}

void InstallInterruptHandling(InterruptHandler handler) {
  // A reader that went away or a full disk fails the write itself: there
  // is no signal to turn off.
  g_interrupt_handler.store(handler);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptHandler SetInterruptHandler(InterruptHandler handler) { return g_interrupt_handler.exchange(handler); }

const char* InterruptName(int signal) {
  switch (signal) {
    case SIGINT: return "Ctrl-C";
    case SIGBREAK: return "Ctrl-Break";
    case SIGTERM: return "the console's closing";
    default: return "an interrupt";
  }
}

void EndByInterrupt(int) { ExitProcess(kControlCExit); }

const char* PathSeparators() { return "/\\"; }

unsigned ProcessId() { return static_cast<unsigned>(GetCurrentProcessId()); }

bool ExistsAsOtherThanAFile(const std::string& path) {
  // Opened without access, only to ask: "NUL", a pipe or a folder.
  const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_PIPE_BUSY;
  bool other = GetFileType(file) != FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!other && GetFileInformationByHandle(file, &info))
    other = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(file);
  return other;
}

std::FILE* OpenInPlace(const std::string& path, int& error) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = EISDIR;  // as POSIX says it, rather than a denied access
    return nullptr;
  }
  // CreateFile never waits for the reader of a pipe.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = ErrnoOf(GetLastError());
    return nullptr;
  }
  return StreamOf(file, "wb", error);
}

std::FILE* CreateNewFile(const std::string& path, const std::string&, int& error) {
  // Windows keeps no permission bits to carry over. FILE_SHARE_DELETE lets
  // an interrupt remove the file while it is still being written.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = ErrnoOf(GetLastError());
    return nullptr;
  }
  std::FILE* stream = StreamOf(file, "wb", error);
  if (stream == nullptr) DeleteFileA(path.c_str());
  return stream;
}

bool SyncFile(std::FILE* file) { return _commit(_fileno(file)) == 0; }

// NTFS journals its folders: a rename needs no flush of its own.
void SyncFolder(const std::string&) {}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  errno = ErrnoOf(GetLastError());
  return false;
}

bool RemoveFile(const char* path) { return DeleteFileA(path) != 0; }

ScratchStream::ScratchStream() {
  // A temporary file that Windows removes once closed, kept in memory
  // while it is small.
  char folder[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "vor", 0, name) == 0) return;
  const HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileA(name);
    return;
  }
  int error = 0;
  file_ = StreamOf(file, "w+b", error);
}

ScratchStream::~ScratchStream() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string ScratchStream::Text() {
  if (file_ == nullptr) return {};
  std::fflush(file_);
  const long end = std::ftell(file_);
  if (end <= 0) return {};
  std::string text(static_cast<std::size_t>(end), '\0');
  std::rewind(file_);
  const std::size_t got = std::fread(text.data(), 1, text.size(), file_);
  std::fseek(file_, 0, SEEK_END);
  text.resize(got);
  return text;
}

bool AllowedCpus(std::vector<int>& cpus, std::string& error) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    error = "cannot read the CPUs this process may use: Windows error " + std::to_string(GetLastError());
    return false;
  }
  // One processor group: the first 64 CPUs.
  cpus.clear();
  for (int cpu = 0; cpu < static_cast<int>(8 * sizeof process); ++cpu) {
    if ((process >> cpu) & 1) cpus.push_back(cpu);
  }
  return true;
}

bool RunOnlyOn(int cpu, std::string& error) {
  if (SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << cpu) == 0) {
    error = "cannot run on CPU " + std::to_string(cpu) + ": Windows error " + std::to_string(GetLastError());
    return false;
  }
  return true;
}

// Windows reaches its desktop without a variable, and the toolkit does not
// abort there: no child to try it in.
bool DisplayNamedByEnvironment() { return false; }

bool SucceedsInChild(const std::function<void()>&, std::chrono::milliseconds) { return true; }

}  // namespace vorlent
