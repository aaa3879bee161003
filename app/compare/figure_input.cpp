/*
 * Feeds a FigureReader from a regular file or from the standard input, one line at a time and
 * within fixed limits on total size and line length. Both ways end in Finish, since figures
 * without a summary show up only after the last line. Errors of reading are worded here, those of
 * content come from the reader.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/compare/figure_file.h"
#include "ground/file_read.h"

namespace vorlent {

namespace {

bool Finish(FigureReader& reader, std::string& error) {
  if (reader.End()) return true;
  error = reader.error();
  return false;
}

// The standard input (a pipe from bench, sweep or a script) a block at a
// time, cut into lines as the blocks come.
bool ReadStandardInput(FigureReader& reader, std::string& error) {
  std::string line;
  std::size_t number = 0;
  std::uint64_t total = 0;
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
    // A signal that interrupts the read is no failure; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read the standard input: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    // A pipe has no size to ask for beforehand, so the limit is checked as the bytes arrive.
    if (total > kMaxFigureFileBytes) {
      error = "cannot read the standard input: larger than the " + std::to_string(kMaxFigureFileBytes) +
              " bytes a figure file may hold";
      return false;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (block[i] != '\n') {
        // Tested before the byte is appended, so a line of exactly the limit passes and memory
        // stays bounded without a line break.
        if (line.size() >= kMaxFigureLineBytes) {
          error = "cannot read the standard input: line " + std::to_string(number + 1) + " is longer than " +
                  std::to_string(kMaxFigureLineBytes) + " bytes";
          return false;
        }
        line += block[i];
        continue;
      }
      if (!reader.Line(++number, line)) {
        error = reader.error();
        return false;
      }
      line.clear();
    }
  }
  // The last line may lack its line break and is still read.
  if (!line.empty() && !reader.Line(++number, line)) {
    error = reader.error();
    return false;
  }
  return Finish(reader, error);
}

}  // namespace

bool ReadFigureFile(const std::string& path, FigureFile& out, std::string& error) {
  out = {};
  FigureReader reader(path == "-" ? "(standard input)" : path, out);
  if (path == "-") return ReadStandardInput(reader, error);
  try {
    RegularFile file(path);
    // Checked before the first line is read, so a file that is too large adds nothing to `out`.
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
  return Finish(reader, error);
}

}  // namespace vorlent
