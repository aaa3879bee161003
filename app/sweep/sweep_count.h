// sweep --instructions: each map's instructions per frame counted under
// valgrind (app/bench/instruction_count.h) instead of its frames timed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/bench/figure_context.h"
#include "app/bench/instruction_count.h"

namespace vorlent {

struct SweepCountRow {
  std::string map;    // the path as given
  int status = 0;     // the exit status a bench of this map would end with
  std::string error;  // the loader's message or why valgrind could not count; empty when counted
  bool loaded = false;
  int width = 0, height = 0;
  std::int64_t open_cells = 0;
  std::string digest;
  FigureContext context;
  InstructionCount count;
};

// Loads the map for what the row says of it, then counts `frames` frames of
// this program on it, with the tracer this process was given.
SweepCountRow CountMap(const std::string& path, std::int64_t frames);

// A header line and one aligned line per row: map, width x height, open
// cells, instructions per frame and per phase ("-" without phases); a
// failed map shows "error: " and why.
std::string SweepCountTable(const std::vector<SweepCountRow>& rows);

// One line of JSON: "map", "width", "height", "digest", "openCells",
// "instructionsPerFrame", "frames", "instructions", "valgrind", "phases" (as
// bench --instructions gives them, null without) and the
// "context"; a failed map has "error" and "status", and null for what it
// did not count.
std::string SweepCountJson(const SweepCountRow& row);

}  // namespace vorlent
