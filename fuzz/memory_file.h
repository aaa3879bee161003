// A file in memory that each fuzz input is written to, for targets whose
// code under test opens a file by its path, as the commands do.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vorlent::fuzz {

class MemoryFile {
 public:
  // `name` names the target in its failure messages.
  explicit MemoryFile(const char* name) : name_(name), fd_(::memfd_create(name, MFD_CLOEXEC)) {
    if (fd_ < 0) Fail("memfd_create failed");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  // Replaces the file's bytes with the input's.
  void Write(const std::uint8_t* data, std::size_t size) const {
    if (::ftruncate(fd_, 0) != 0) Fail("ftruncate failed");
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) Fail("pwrite failed");
      done += static_cast<std::size_t>(n);
    }
  }
  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void Fail(const char* what) const {
    std::fprintf(stderr, "%s: %s\n", name_, what);
    std::abort();
  }

  const char* name_;
  int fd_;
  std::string path_;
};

}  // namespace vorlent::fuzz
