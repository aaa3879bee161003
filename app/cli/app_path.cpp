#include "app/cli/app_path.h"

#include "app/cli/system.h"

namespace vorlent {

std::string AppPathOf(std::string_view folder) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string AppPath() {
  const std::string folder = ProgramFolder();
  return folder.empty() ? "./" : AppPathOf(folder);
}

}  // namespace vorlent
