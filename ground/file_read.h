// Reading the files the program is given: regular files only, opened
// without blocking, each read checked, the size known before the first read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlent {

// A file that could not be opened or read. number() is the errno value
// (0 when the file opened but is no regular file).
class FileReadError : public std::runtime_error {
 public:
  FileReadError(int number, const std::string& description) : std::runtime_error(description), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// An open regular file. The open never blocks: a FIFO, a device, a socket
// or a directory is refused at once. Closed when it goes out of scope.
// Each system has its own source file (regular_file_posix.cpp,
// regular_file_windows.cpp).
class RegularFile {
 public:
  // Raises FileReadError when `path` cannot be opened or is no regular file.
  explicit RegularFile(const std::string& path);
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // The length in bytes when the file was opened.
  std::uint64_t size() const { return size_; }
  // Up to `n` bytes into `out`; 0 at the end of the file. Raises
  // FileReadError on a read error.
  std::size_t Read(void* out, std::size_t n);

 private:
  std::intptr_t handle_ = -1;  // a file descriptor, or a Windows HANDLE
  std::uint64_t size_ = 0;
};

// The whole file, which must hold at most `max_bytes`: its size is judged
// before anything is read. Raises FileReadError.
std::string ReadFileAtMost(const std::string& path, std::uint64_t max_bytes);

// The bytes of a file one at a time, read in blocks.
class ByteReader {
 public:
  explicit ByteReader(RegularFile& file) : file_(file) {}
  // The next byte, or false at the end of the file. Raises FileReadError.
  bool Next(std::uint8_t& byte) {
    if (at_ == end_ && !Refill()) return false;
    byte = buffer_[at_++];
    return true;
  }

 private:
  bool Refill();

  RegularFile& file_;
  std::uint8_t buffer_[64 * 1024];
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

// The lines of a file, each without its line break, none longer than
// `max_line` bytes. Memory stays within one block and one line.
class LineReader {
 public:
  LineReader(RegularFile& file, std::size_t max_line) : bytes_(file), max_line_(max_line) {}
  // The next line into `line`, or false after the last. A last line without
  // a line break still counts. Raises FileReadError on a read error and for
  // a line longer than the limit.
  bool Next(std::string& line);
  // Lines returned so far.
  int count() const { return count_; }

 private:
  ByteReader bytes_;
  std::size_t max_line_;
  int count_ = 0;
  bool ended_ = false;
};

}  // namespace vorlent
