// Opening and reading a regular file on a POSIX system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ground/file_read.h"

namespace vorlent {

namespace {

// What kind of file a path is, for the refusal of anything but a regular one.
const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

RegularFile::RegularFile(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw FileReadError(EINVAL, "the path holds a NUL byte");
  // O_NONBLOCK keeps the open of a FIFO without writer from waiting for one;
  // a regular file reads the same with or without it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw FileReadError(errno, std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    throw FileReadError(err, std::strerror(err));
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    throw FileReadError(EISDIR, std::strerror(EISDIR));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw FileReadError(0, std::string("not a regular file (") + KindOf(info.st_mode) + ")");
  }
  handle_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
}

RegularFile::~RegularFile() { ::close(static_cast<int>(handle_)); }

std::size_t RegularFile::Read(void* out, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), out, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw FileReadError(errno, std::strerror(errno));
  }
}

}  // namespace vorlent
