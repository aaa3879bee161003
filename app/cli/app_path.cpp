/*
 * Builds folder paths that end in "/", so a file name can be appended directly, and picks the data
 * folder by looking for the default map.
 */
#include "app/cli/app_path.h"

#include <filesystem>
#include <system_error>

#include "ground/program_path.h"
#include "sim/test_run.h"

namespace vorlent {

std::string AppPathOf(std::string_view folder) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string AppPath() {
  const std::string folder = ProgramFolder();
  // AppPathOf would turn an empty folder into "/", the root, so that case is caught here.
  return folder.empty() ? "./" : AppPathOf(folder);
}

std::string DataFolderOf(std::string_view app_path, std::string_view data_from_bin) {
  const std::string beside = AppPathOf(app_path);
  std::error_code ec;
  // An error while looking counts as no map there.
  if (std::filesystem::is_regular_file(DefaultMapPath(beside), ec)) return beside;
  const std::string installed = AppPathOf(beside + std::string(data_from_bin));
  if (std::filesystem::is_regular_file(DefaultMapPath(installed), ec)) return installed;
  return beside;
}

std::string DataFolder() { return DataFolderOf(AppPath(), VORLENT_DATA_FROM_BIN); }

}  // namespace vorlent
