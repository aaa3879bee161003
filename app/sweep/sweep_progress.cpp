/*
 * Words the progress line and keeps it on the terminal, where shown_ records whether there is a
 * line to erase.
 */
#include "app/sweep/sweep_progress.h"

#include <unistd.h>

#include <filesystem>

namespace vorlent {

std::string DurationText(long long seconds) {
  if (seconds < 60) return std::to_string(seconds) + " s";
  if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
  // Seconds are dropped from an hour up: 7505 s gives "2 h 5 min".
  return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
}

std::string SweepProgressText(std::size_t map_index, std::size_t map_count, const std::string& map, std::size_t second,
                              int seconds_per_map) {
  const long long per_map = seconds_per_map;
  // On map 2 of 5 at second 1 of 3, this is 3 - 1 + 3 * 3 = 11 seconds.
  const long long left =
      per_map - static_cast<long long>(second) + static_cast<long long>(map_count - map_index) * per_map;
  // A path that ends in a slash has no file name; the whole path is shown then.
  const std::string name = std::filesystem::path(map).filename().string();
  return "sweep: map " + std::to_string(map_index) + " of " + std::to_string(map_count) + " (" +
         (name.empty() ? map : name) + "), second " + std::to_string(second) + " of " + std::to_string(per_map) +
         ", about " + DurationText(left < 0 ? 0 : left) + " left";
}

SweepProgress::SweepProgress(std::FILE* out) : out_(out), on_(::isatty(::fileno(out)) == 1) {}

void SweepProgress::Show(const std::string& text) {
  if (!on_) return;
  // Back to the line's start, the text, the rest of the old line erased.
  std::fprintf(out_, "\r%s\033[K", text.c_str());
  std::fflush(out_);
  shown_ = true;
}

void SweepProgress::Clear() {
  // Keeps the destructor silent when no line was shown.
  if (!shown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  shown_ = false;
}

}  // namespace vorlent
