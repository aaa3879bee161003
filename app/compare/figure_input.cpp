#include "app/compare/figure_file.h"
#include "world/file_read.h"

namespace vorlent {

bool ReadFigureFile(const std::string& path, FigureFile& out, std::string& error) {
  out = {};
  FigureReader reader(path, out);
  try {
    RegularFile file(path);
    if (file.size() > kMaxFigureFileBytes) {
      error = "cannot read " + path + ": " + std::to_string(file.size()) + " bytes, larger than the " +
              std::to_string(kMaxFigureFileBytes) + " a figure file may hold";
      return false;
    }
    LineReader lines(file, kMaxFigureLineBytes);
    for (std::string line; lines.Next(line);) {
      if (!reader.Line(static_cast<std::size_t>(lines.count()), line)) {
        error = reader.error();
        return false;
      }
    }
  } catch (const FileReadError& e) {
    error = "cannot read " + path + ": " + e.what();
    return false;
  }
  if (reader.End()) return true;
  error = reader.error();
  return false;
}

}  // namespace vorlent
