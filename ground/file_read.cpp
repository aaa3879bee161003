#include "ground/file_read.h"

#include <cerrno>

namespace vorlent {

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
