// The running executable on Windows.
#include <windows.h>

#include <filesystem>

#include "ground/program_path.h"

namespace vorlent {

// Finds the executable's path in a growing buffer and derives its folder from it; a failed query
// leaves both empty.
std::string ProgramPath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    // A count equal to the size means truncation: 260 grows to 520, then 1040.
    path.resize(path.size() * 2);
  }
}

std::string ProgramFolder() {
  const std::filesystem::path exe(ProgramPath());
  return exe.has_parent_path() ? exe.parent_path().generic_string() : "";
}

}  // namespace vorlent
