// Instructions per frame, counted by valgrind: a yardstick that holds
// still on a busy machine, where times move by several percent between
// runs. The count is the difference of two counted runs, `PROGRAM run` of
// a scenario of N frames on the map and of 2N: what the start, the load and
// the state's printing cost is the same in both and drops out, so that any
// build with `run` can be counted (an older one too), and the same binary
// gives the same count every time.
#pragma once

#include <cstdint>
#include <string>

namespace vorlent {

// The frames counted when none are asked for.
inline constexpr std::int64_t kDefaultCountedFrames = 100000;
// The most frames a count may take: 2N of them run under valgrind.
inline constexpr std::int64_t kMaxCountedFrames = 100000000;

struct InstructionCount {
  std::string error;              // empty when counted
  std::int64_t instructions = 0;  // of the N frames
  std::int64_t frames = 0;        // N
  std::string valgrind;           // its version, "valgrind-3.19.0"
  double PerFrame() const { return frames > 0 ? static_cast<double>(instructions) / static_cast<double>(frames) : 0; }
};

// Counts `frames` frames of `program run` on the map at `map` (made
// absolute here), with `--tracer tracer` unless it is empty.
InstructionCount CountInstructions(const std::string& program, const std::string& map, std::int64_t frames,
                                   const std::string& tracer);

}  // namespace vorlent
