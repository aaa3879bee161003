// What `ai_test sweep` prints: a table with one row per map, or one JSON
// object per map.
#pragma once

#include <string>
#include <vector>

#include "app/sweep/sweep_plot.h"
#include "app/sweep/sweep_run.h"

namespace vorlent {

// A header line and one line per row, columns aligned: map, width x height,
// open cells, steady median frames/s (the warm-up left out, "-" with too
// few seconds after it), ns per frame, ns per trace, ns per reached
// cell. A failed map shows "error: " and its message (line breaks as "; ")
// after its name.
std::string SweepTable(const std::vector<SweepRow>& rows);

// One line of JSON: "map", "width", "height", "digest" (MapDigest), "openCells", "median" (every
// figure), "steadyMedian" (after the warm-up; null with too few), "frameNs", "traceNs", "nsPerReachedCell",
// "reachedCells", "figures" (one per second) and "warmup" (how many of them the bench's statistics leave out); a failed
// map adds "error" and "status", and what it did not measure is null; a map that loaded ends with its run's "context".
std::string SweepJsonLine(const SweepRow& row);

// The points of the plot: one per measured map, labelled with the file's
// name without folder and extension; failed maps and empty grids have none.
std::vector<PlotPoint> PlotPointsOf(const std::vector<SweepRow>& rows);

// The message on one line: CR LF and LF become "; ".
std::string OneLine(const std::string& text);

}  // namespace vorlent
