#include "app/cli/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/cli/exit_status.h"

namespace vorlent {

Output::Output() : file_(stdout), name_("the standard output") {}

Output::Output(const std::string& path, std::string_view what) : name_(std::string(what) + path) {
  if (path.find('\0') != std::string::npos) {
    Fail(EINVAL);
    return;
  }
  // O_NONBLOCK only for the open, so that a FIFO nobody reads fails with
  // ENXIO instead of waiting; the writes themselves may wait as usual.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    Fail(errno);
    return;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 || (file_ = ::fdopen(fd, "wb")) == nullptr) {
    Fail(errno);
    ::close(fd);
    return;
  }
  owned_ = true;
}

Output::~Output() {
  if (owned_ && file_ != nullptr) std::fclose(file_);
}

void Output::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

void Output::Write(std::string_view bytes) {
  if (!ok() || file_ == nullptr || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail(errno);
}

bool Output::Flush() {
  if (file_ == nullptr) return ok();
  if (ok() && std::fflush(file_) != 0) Fail(errno);
  if (ok() && std::ferror(file_)) Fail(EIO);
  return ok();
}

bool Output::Finish() {
  Flush();
  if (owned_ && file_ != nullptr) {
    // The close is the last chance for a file system to report a lost write.
    if (std::fclose(file_) != 0) Fail(errno);
    file_ = nullptr;
    owned_ = false;
  }
  return ok();
}

std::string Output::Failure() const { return "cannot write " + name_ + ": " + std::strerror(error_); }

int Output::Report(std::string_view command) const {
  std::fprintf(stderr, "ai_test %.*s: %s\n", static_cast<int>(command.size()), command.data(), Failure().c_str());
  return kExitOutputFailed;
}

bool StandardOutputWritten() {
  errno = 0;
  std::cout.flush();
  if (std::fflush(stdout) != 0) return false;
  if (std::ferror(stdout) || !std::cout.good()) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

}  // namespace vorlent
