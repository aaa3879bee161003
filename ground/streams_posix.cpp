// The standard streams and the scratch stream on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "ground/streams.h"

namespace vorlent {

void PrepareStandardStreams() {
  // A closed standard stream would be handed to the next file opened, and
  // the output meant for it would land in that file. /dev/null opened
  // read-only takes its place, so that writes to it fail and are reported.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

ScratchStream::ScratchStream() : file_(open_memstream(&data_, &size_)) {}

ScratchStream::~ScratchStream() {
  if (file_ != nullptr) std::fclose(file_);
  std::free(data_);
}

std::string ScratchStream::Text() {
  if (file_ == nullptr) return {};
  std::fflush(file_);
  return std::string(data_, size_);
}

}  // namespace vorlent
