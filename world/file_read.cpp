#include "world/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) throw FileReadError(errno, std::strerror(errno));
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    const int err = errno;
    ::close(fd_);
    throw FileReadError(err, std::strerror(err));
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd_);
    throw FileReadError(EISDIR, std::strerror(EISDIR));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd_);
    throw FileReadError(0, std::string("not a regular file (") + KindOf(info.st_mode) + ")");
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t RegularFile::Read(void* out, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, out, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw FileReadError(errno, std::strerror(errno));
  }
}

std::string ReadFileAtMost(const std::string& path, std::uint64_t max_bytes) {
  RegularFile file(path);
  if (file.size() > max_bytes)
    throw FileReadError(EFBIG, "larger than " + std::to_string(max_bytes) + " bytes, the most it may hold");
  std::string out(static_cast<std::size_t>(file.size()), '\0');
  std::size_t have = 0;
  while (have < out.size()) {
    const std::size_t got = file.Read(out.data() + have, out.size() - have);
    if (got == 0) break;  // the file shrank while it was read
    have += got;
  }
  out.resize(have);
  // A file that grew while it was read keeps only the length first seen.
  return out;
}

bool ByteReader::Refill() {
  at_ = 0;
  end_ = file_.Read(buffer_, sizeof buffer_);
  return end_ > 0;
}

bool LineReader::Next(std::string& line) {
  line.clear();
  if (ended_) return false;
  std::uint8_t byte = 0;
  while (bytes_.Next(byte)) {
    if (byte == '\n') {
      ++count_;
      return true;
    }
    if (line.size() >= max_line_)
      throw FileReadError(
          EFBIG, "line " + std::to_string(count_ + 1) + " is longer than " + std::to_string(max_line_) + " bytes");
    line += static_cast<char>(byte);
  }
  ended_ = true;
  // A text ends with a line of its own after its last line break, as when
  // the text is split at every '\n'.
  ++count_;
  return true;
}

}  // namespace vorlent
