// Files that are no regular file, files a process may not read, and the
// programs at hand, as each system has them: the one place the tests of
// files and programs learn which system they run on.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace vorlent::testing {

// A pipe with a name and no writer, for as long as it lives: a FIFO in
// `dir` on POSIX; on Windows a named pipe, whose names live in a space of
// their own, ready for a client to connect and read.
class NamedPipe {
 public:
  explicit NamedPipe(const std::filesystem::path& dir) {
#ifdef _WIN32
    (void)dir;
    std::random_device rd;
    path_ = "\\\\.\\pipe\\vorlent-test-" + std::to_string(rd()) + std::to_string(rd());
    handle_ = CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    made_ = handle_ != INVALID_HANDLE_VALUE;
#else
    path_ = (dir / "fifo").string();
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
#endif
  }
  ~NamedPipe() {
#ifdef _WIN32
    if (made_) CloseHandle(handle_);
#endif
  }
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

  bool made() const { return made_; }
  const std::string& path() const { return path_; }
  // The word the refusal of such a file names it by.
  static const char* kind() {
#ifdef _WIN32
    return "pipe";
#else
    return "FIFO";
#endif
  }

 private:
  std::string path_;
  bool made_ = false;
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

// A character device that any process may open for reading.
inline const char* CharacterDevice() {
#ifdef _WIN32
  return "NUL";
#else
  return "/dev/zero";
#endif
}

// A device whose every write fails for want of space; nullptr where the
// system has none (Windows).
inline const char* FullDevice() {
#ifdef _WIN32
  return nullptr;
#else
  return "/dev/full";
#endif
}

// A program that exits with status 1, and one that exits 0 and prints
// nothing, whatever their arguments; nullptr where the system has none at
// hand (Windows).
inline const char* FailingProgram() {
#ifdef _WIN32
  return nullptr;
#else
  return "/bin/false";
#endif
}

inline const char* SilentProgram() {
#ifdef _WIN32
  return nullptr;
#else
  return "/bin/true";
#endif
}

// Takes every permission from the file at `path` so that this process
// cannot read it. Returns why that cannot be done here; empty when done.
inline std::string MakeUnreadable(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return "on Windows only an access list denies a read, and Wine enforces none on its user's own files";
#else
  if (::geteuid() == 0) return "root reads any file";
  if (::chmod(path.c_str(), 0) != 0) return "chmod failed";
  return "";
#endif
}

// Makes the file at `path` `size` bytes long without writing them: a hole
// on POSIX, a sparse file on NTFS. Returns why not; empty when done. On
// Windows the C runtime's ftruncate refuses to grow a file past the disk's
// free space (EFBIG), so a test of a 4 GB file would hang on the space the
// machine has free; the sparse flag and SetEndOfFile need none.
inline std::string MakeSparse(const std::filesystem::path& path, std::uintmax_t size) {
#ifdef _WIN32
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "CreateFileW failed: " + std::to_string(GetLastError());
  DWORD returned = 0;
  // Not every file system has sparse files; a plain file of that length
  // still works where the space is there.
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  std::string error;
  if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    error = "SetEndOfFile failed: " + std::to_string(GetLastError());
  }
  CloseHandle(file);
  return error;
#else
  std::error_code failed;
  if (!std::filesystem::exists(path, failed)) std::ofstream(path, std::ios::binary).close();
  std::filesystem::resize_file(path, size, failed);
  return failed ? failed.message() : "";
#endif
}

}  // namespace vorlent::testing
