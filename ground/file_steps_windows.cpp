// The steps of a file written whole on Windows.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "ground/file_steps.h"
#include "ground/windows_error.h"

namespace vorlent {

namespace {

// A write's fault as an errno value; one without its own is an I/O error.
int WriteErrno(DWORD code) {
  const int number = ErrnoOfWindowsError(code);
  return number != 0 ? number : EIO;
}

}  // namespace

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
    error = WriteErrno(GetLastError());
    return nullptr;
  }
  return StreamOfHandle(file, "wb", error);
}

std::FILE* CreateNewFile(const std::string& path, const std::string&, int& error) {
  // Windows keeps no permission bits to carry over. FILE_SHARE_DELETE lets
  // an interrupt remove the file while it is still being written.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = WriteErrno(GetLastError());
    return nullptr;
  }
  std::FILE* stream = StreamOfHandle(file, "wb", error);
  if (stream == nullptr) DeleteFileA(path.c_str());
  return stream;
}

bool SyncFile(std::FILE* file) { return _commit(_fileno(file)) == 0; }

// NTFS journals its folders: a rename needs no flush of its own.
void SyncFolder(const std::string&) {}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  errno = WriteErrno(GetLastError());
  return false;
}

bool RemoveFile(const char* path) { return DeleteFileA(path) != 0; }

}  // namespace vorlent
