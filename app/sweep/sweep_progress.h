// The sweep's progress line: on a terminal, one line on stderr that says
// which map runs and how long the sweep has left, rewritten in place each
// second. Never in a pipe or a file: there it would be noise in a log.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vorlent {

// "ai_test sweep: map I of N (NAME), second S of T, about X left": X the seconds
// of this map still to run and of the maps after it, as "12 s", "3 min 5 s"
// or "2 h 4 min".
std::string SweepProgressText(std::size_t map_index, std::size_t map_count, const std::string& map, std::size_t second,
                              int seconds_per_map);

// "12 s", "3 min 5 s", "2 h 4 min".
std::string DurationText(long long seconds);

class SweepProgress {
 public:
  // Shows lines only when `out` is a terminal.
  explicit SweepProgress(std::FILE* out);
  SweepProgress(const SweepProgress&) = delete;
  SweepProgress& operator=(const SweepProgress&) = delete;
  ~SweepProgress() { Clear(); }

  // Replaces the line shown with `text`, cut to the terminal's width.
  void Show(const std::string& text);
  // Takes the line away, before anything else is written to the terminal.
  void Clear();

 private:
  std::FILE* out_;
  bool on_;
  bool shown_ = false;
};

}  // namespace vorlent
