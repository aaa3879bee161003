// bench --instructions: the instructions per frame of this build on a map,
// counted under valgrind (app/bench/instruction_count.h), instead of timed.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <nlohmann/json.hpp>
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
// tracer X", one line; with the phases counted, " keys I upkeep I bullets I
// routes I yield I" (per frame) follows, then one line per phase as
// --phases prints them, "phase NAME I instructions SHARE%".
std::string CountSummaryLine(const CountSummary& summary);
// {"instructionsPerFrame", "frames", "instructions", "valgrind", "map":
// {"width", "height", "path", "digest"}, "phases", "context"}, one line.
std::string CountSummaryJson(const CountSummary& summary);

// " keys I upkeep I bullets I routes I yield I", instructions per frame to a
// tenth; empty without phases.
std::string CountPhaseWords(const InstructionCount& count);
// "phase NAME I instructions SHARE%" lines, the share of the frame's total;
// empty without phases.
std::string CountPhaseLines(const InstructionCount& count);
// {"keys": {"instructions": I, "share": S}, ..., "yield": {...}, "total":
// {"instructions": I, "share": 1}}, per frame as --phases gives "ns"; null
// without phases.
nlohmann::ordered_json CountPhasesJson(const InstructionCount& count);

// `--frames N` of the commands that count (bench, sweep, compare --run):
// 1..kMaxCountedFrames, into `frames`, with `help` saying what it goes with.
CLI::Option* AddFramesOption(CLI::App& app, std::int64_t& frames, const std::string& help);

// Counts `frames` frames of this program on `map`, with the tracer this
// process was given; prints the summary (JSON with `json`). Returns the exit
// status: 1 for a map that does not load, 2 when valgrind cannot count, 4
// for a summary that cannot be written.
int BenchInstructions(const std::string& map, std::int64_t frames, bool json);

}  // namespace vorlent
