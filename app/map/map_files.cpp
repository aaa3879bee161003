/*
 * Feeds files to the two map text parsers without loading them whole: text maps go line by line
 * through a callback, grid maps block by block into a GridMapReader. Read failures surface as
 * exceptions, while a bad grid text comes back in the result.
 */
#include "app/map/map_files.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "ground/file_read.h"

namespace vorlent {

MapImage ReadMapTextFile(const std::string& path) {
  RegularFile file(path);
  LineReader lines(file, kMaxMapTextLine);
  return ParseMapText([&lines](std::string& line) {
    if (!lines.Next(line)) return false;
    // Drops one '\r' only, so a second one stays and is judged as text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  });
}

GridImport ReadGridMapFile(const std::string& path, const GridImportOptions& options) {
  RegularFile file(path);
  if (file.size() > kMaxGridMapBytes)
    throw FileReadError(EFBIG, "larger than " + std::to_string(kMaxGridMapBytes) + " bytes, the most it may hold");
  GridMapReader reader(options);
  std::vector<char> block(64 * 1024);
  // A file that grows while it is read keeps the length first seen.
  std::uint64_t left = file.size();
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
    const std::size_t got = file.Read(block.data(), want);
    // A file that shrank ends here, and Finish judges what arrived.
    if (got == 0) break;
    left -= got;
    if (!reader.Feed({block.data(), got})) break;
  }
  return reader.Finish();
}

}  // namespace vorlent
