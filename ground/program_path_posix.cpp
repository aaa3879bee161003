// The running executable on POSIX systems (Linux's /proc).
#include <filesystem>
#include <system_error>

#include "ground/program_path.h"

namespace vorlent {

std::string ProgramPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? "" : exe.string();
}

std::string ProgramFolder() {
  const std::filesystem::path exe = ProgramPath();
  return exe.has_parent_path() ? exe.parent_path().string() : "";
}

}  // namespace vorlent
