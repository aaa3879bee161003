// bench --instructions: the instructions per frame of this build on a map,
// counted under valgrind (app/bench/instruction_count.h), instead of timed.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "app/bench/figure_context.h"
#include "app/bench/instruction_count.h"

namespace vorlent {

// What a count says of its map and where it was taken.
struct CountSummary {
  InstructionCount count;
  int map_width = 0, map_height = 0;
  std::string map_path, map_digest;
  FigureContext context;
};

// "instructionsPerFrame I frames N instructions T valgrind V map WxH
// tracer X", one line.
std::string CountSummaryLine(const CountSummary& summary);
// {"instructionsPerFrame", "frames", "instructions", "valgrind", "map":
// {"width", "height", "path", "digest"}, "context"}, one line.
std::string CountSummaryJson(const CountSummary& summary);

// `--frames N` of the commands that count (bench, sweep, compare --run):
// 1..kMaxCountedFrames, into `frames`, with `help` saying what it goes with.
CLI::Option* AddFramesOption(CLI::App& app, std::int64_t& frames, const std::string& help);

// Counts `frames` frames of this program on `map`, with the tracer this
// process was given; prints the summary (JSON with `json`). Returns the exit
// status: 1 for a map that does not load, 2 when valgrind cannot count, 4
// for a summary that cannot be written.
int BenchInstructions(const std::string& map, std::int64_t frames, bool json);

}  // namespace vorlent
