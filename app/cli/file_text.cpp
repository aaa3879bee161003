/*
 * Turns the outcome of ReadFileAtMost and Output into a bool and a reason, so that callers handle
 * no FileReadError themselves.
 */
#include "app/cli/file_text.h"

#include <cstdio>

#include "app/cli/json_read.h"
#include "app/cli/output.h"
#include "ground/file_read.h"

namespace vorlent {

bool ReadWholeFile(const std::string& path, std::uint64_t max_bytes, std::string& out, std::string& reason) {
  try {
    // Assigned only once the read has returned: a FileReadError leaves `out` as it was.
    out = ReadFileAtMost(path, max_bytes);
    return true;
  } catch (const FileReadError& e) {
    reason = e.what();
    return false;
  }
}

bool ReadInputFile(const char* command, const std::string& path, std::uint64_t max_bytes, std::string& out) {
  std::string reason;
  if (ReadWholeFile(path, max_bytes, out, reason)) return true;
  std::fprintf(stderr, "%s: cannot read %s: %s\n", command, ShownPath(path).c_str(), reason.c_str());
  return false;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& reason, std::string_view what,
                    Durability durability) {
  Output out(path, what, durability);
  out.Write(bytes);
  // Nothing is checked after Write: Finish alone decides success, and Failure is asked only once
  // it has returned false.
  if (out.Finish()) return true;
  reason = out.Failure();
  return false;
}

}  // namespace vorlent
