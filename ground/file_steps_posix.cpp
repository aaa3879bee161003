// The steps of a file written whole on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "ground/file_steps.h"

namespace vorlent {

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
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 || (file = ::fdopen(fd, "wb")) == nullptr) {
    error = errno;
    ::close(fd);
  }
  return file;
}

std::FILE* CreateNewFile(const std::string& path, const std::string& like, int& error) {
  struct stat old {};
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

bool SyncFile(std::FILE* file) { return ::fsync(::fileno(file)) == 0; }

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: some file systems cannot sync a folder
  ::close(fd);
}

bool MoveIntoPlace(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const char* path) { return ::unlink(path) == 0; }

}  // namespace vorlent
