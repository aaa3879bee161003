#include "app/cli/app_path.h"

#include <filesystem>
#include <system_error>

namespace vorlent {

std::string AppPathOf(std::string_view folder) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string AppPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return "./";
  return AppPathOf(exe.parent_path().string());
}

}  // namespace vorlent
