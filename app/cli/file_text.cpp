#include "app/cli/file_text.h"

#include "app/cli/output.h"
#include "world/file_read.h"

namespace vorlent {

bool ReadWholeFile(const std::string& path, std::uint64_t max_bytes, std::string& out, std::string& reason) {
  try {
    out = ReadFileAtMost(path, max_bytes);
    return true;
  } catch (const FileReadError& e) {
    reason = e.what();
    return false;
  }
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& reason) {
  Output out(path);
  out.Write(bytes);
  if (out.Finish()) return true;
  reason = out.Failure();
  return false;
}

}  // namespace vorlent
