// Instructions per frame, counted by valgrind: a yardstick that holds
// still on a busy machine, where times move by several percent between
// runs. The count is the difference of two counted runs, `PROGRAM run` of
// a scenario of N frames on the map and of 2N: what the start, the load and
// the state's printing cost is the same in both and drops out, so that any
// build with `run` can be counted (an older one too), and the same binary
// gives the same count every time. Each phase of the frame is counted the
// same way, from callgrind's costs of the phase functions
// (app/bench/phase_count.h), where the build calls them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/frame_phases.h"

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
  // The tracer the counted runs took, as the program names it; empty when
  // it cannot say (an older build). Under valgrind "auto" may pick another
  // than on the bare CPU: valgrind's CPU shows no AVX-512 and no GFNI.
  std::string tracer;
  // Of the N frames, per FramePhase; kYield is the rest of the frame (the
  // loop, the yield, the run's platform). Absent when the program's runs
  // call no phase functions of their own.
  std::optional<std::array<std::int64_t, kFramePhaseCount>> phases;
  double PerFrame() const { return PerFrame(instructions); }
  double PerFrame(std::int64_t of_frames) const {
    return frames > 0 ? static_cast<double>(of_frames) / static_cast<double>(frames) : 0;
  }
};

// The phases per frame, or nothing without them.
std::optional<std::array<double, kFramePhaseCount>> PhasesPerFrame(const InstructionCount& count);

// Counts `frames` frames of `program run` on the map at `map` (made
// absolute here), with `--tracer tracer` unless it is empty.
InstructionCount CountInstructions(const std::string& program, const std::string& map, std::int64_t frames,
                                   const std::string& tracer);

}  // namespace vorlent
