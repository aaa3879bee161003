// Opening and reading a regular file on Windows. The errors carry the errno
// value and text the POSIX build gives for the same fault, so that callers
// and messages stay the same on both.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "ground/file_read.h"
#include "ground/windows_error.h"

namespace vorlent {

namespace {

FileReadError ErrorOf(DWORD code) {
  const int number = ErrnoOfWindowsError(code);
  if (number == 0)
    return FileReadError(EIO, std::string(std::strerror(EIO)) + " (Windows error " + std::to_string(code) + ")");
  return FileReadError(number, std::strerror(number));
}

// What kind of file a handle is, for the refusal of anything but a regular
// one; nullptr for a file on a disk.
const char* KindOf(HANDLE file) {
  switch (GetFileType(file)) {
    case FILE_TYPE_DISK: return nullptr;
    case FILE_TYPE_CHAR: return "a character device";
    case FILE_TYPE_PIPE: return "a pipe";
    default: return "not a regular file";
  }
}

}  // namespace

RegularFile::RegularFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw FileReadError(EINVAL, "the path holds a NUL byte");
  // CreateFile never waits for the other end of a pipe: with no instance
  // free it fails at once. The sharing flags let others rename, delete or
  // write the file meanwhile, as on POSIX; a directory opens only with
  // backup semantics, so that it is named as one.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_PIPE_BUSY) throw FileReadError(0, "not a regular file (a pipe)");
    throw ErrorOf(code);
  }
  if (const char* kind = KindOf(file)) {
    CloseHandle(file);
    throw FileReadError(0, std::string("not a regular file (") + kind + ")");
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) {
    const DWORD code = GetLastError();
    CloseHandle(file);
    throw ErrorOf(code);
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    CloseHandle(file);
    throw FileReadError(EISDIR, std::strerror(EISDIR));
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

RegularFile::~RegularFile() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

std::size_t RegularFile::Read(void* out, std::size_t n) {
  // One ReadFile takes a 32-bit count.
  const DWORD want = n < (DWORD{1} << 30) ? static_cast<DWORD>(n) : (DWORD{1} << 30);
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), out, want, &got, nullptr)) {
    const DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF) return 0;
    throw ErrorOf(code);
  }
  return got;
}

}  // namespace vorlent
