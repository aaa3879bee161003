#include "app/sweep/sweep_progress.h"

#include <unistd.h>
#ifndef _WIN32
#include <sys/ioctl.h>
#endif

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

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
  const long long left =
      per_map - static_cast<long long>(second) + static_cast<long long>(map_count - map_index) * per_map;
  const std::string name = std::filesystem::path(map).filename().string();
  return "ai_test sweep: map " + std::to_string(map_index) + " of " + std::to_string(map_count) + " (" +
         (name.empty() ? map : name) + "), second " + std::to_string(second) + " of " + std::to_string(per_map) +
         ", about " + DurationText(left < 0 ? 0 : left) + " left";
}

namespace {

// The terminal's width: what it says of itself, else COLUMNS, else 80.
std::size_t TerminalWidth(std::FILE* out) {
#ifndef _WIN32
  winsize size{};
  if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#else
  (void)out;
#endif
  if (const char* columns = std::getenv("COLUMNS"); columns != nullptr) {
    const std::string_view text(columns);
    std::size_t width = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
    if (ec == std::errc() && end == text.data() + text.size() && width > 0) return width;
  }
  return 80;
}

// `text` cut to fit in fewer than `width` columns, so that the cursor never
// moves to a new line (a wrapped line cannot be rewritten in place); a
// UTF-8 character in a map's name is not split.
std::string Fitted(const std::string& text, std::size_t width) {
  if (width <= 1 || text.size() < width) return width <= 1 ? "" : text;
  std::size_t keep = width - 1;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return text.substr(0, keep);
}

}  // namespace

SweepProgress::SweepProgress(std::FILE* out) : out_(out), on_(::isatty(::fileno(out)) == 1) {}

void SweepProgress::Show(const std::string& text) {
  if (!on_) return;
  // Back to the line's start, the text, the rest of the old line erased.
  std::fprintf(out_, "\r%s\033[K", Fitted(text, TerminalWidth(out_)).c_str());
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
