// The end of another program's error output, kept in bounded memory: a
// program that writes gigabytes to stderr and then fails is told by its
// last lines, and one that succeeds costs no memory for what it said.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ground/child_process.h"

namespace vorlent {

// The most of a child's stderr kept: its last lines, or its first.
inline constexpr std::size_t kKeptErrorTailBytes = 8 * 1024;
inline constexpr std::size_t kKeptErrorHeadBytes = 64 * 1024;

// Appends `n` bytes at `data` to `tail`, of which only the last
// kKeptErrorTailBytes stay; `total` counts every byte seen.
inline void KeepTail(std::string& tail, std::uint64_t& total, const char* data, std::size_t n) {
  total += n;
  if (n >= kKeptErrorTailBytes) {
    tail.assign(data + (n - kKeptErrorTailBytes), kKeptErrorTailBytes);
    return;
  }
  tail.append(data, n);
  // Cut in steps of a whole tail, so that the cost per byte stays constant.
  if (tail.size() >= 2 * kKeptErrorTailBytes) tail.erase(0, tail.size() - kKeptErrorTailBytes);
}

// The tail as it is printed: cut to whole lines when bytes before it were
// dropped, with a line saying how many.
inline std::string TailForMessage(const std::string& tail, std::uint64_t total) {
  std::string text = tail.size() > kKeptErrorTailBytes ? tail.substr(tail.size() - kKeptErrorTailBytes) : tail;
  if (total <= text.size()) return text;
  const std::size_t line_start = text.find('\n');
  if (line_start != std::string::npos && line_start + 1 < text.size()) text.erase(0, line_start + 1);
  return "[" + std::to_string(total - text.size()) + " bytes of its stderr before these left out]\n" + text;
}

// What both systems' RunChild do with a child's output as it comes: stdout
// kept up to `max_out` bytes (false, with run.error set, beyond it; 0 drops
// it all), stderr's tail or head.
inline bool KeepChildOut(ChildRun& run, const char* data, std::size_t n, std::size_t max_out) {
  if (max_out == 0) return true;  // read and dropped
  if (run.out.size() + n > max_out) {
    run.error = "it wrote more than " + std::to_string(max_out) + " bytes";
    return false;
  }
  run.out.append(data, n);
  return true;
}
inline void KeepChildErr(ChildRun& run, const char* data, std::size_t n, ErrKept kept) {
  if (kept == ErrKept::kTail) {
    KeepTail(run.err, run.err_bytes, data, n);
    return;
  }
  run.err_bytes += n;
  if (run.err.size() < kKeptErrorHeadBytes) run.err.append(data, std::min(n, kKeptErrorHeadBytes - run.err.size()));
}

}  // namespace vorlent
