// One map of `ai_test sweep`: the headless bench's test run on it for a
// number of seconds, with the route phase timed, and what that costs per
// frame, per trace and per cell the waves reached.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/bench/figure_context.h"
#include "world/world.h"

namespace vorlent {

// What a run of one map measured, before any division.
struct SweepCounts {
  std::vector<std::int32_t> figures;  // frames completed in each second
  std::int64_t frames = 0;            // every frame of the run
  double elapsed_ns = 0;              // wall time of the frame loop
  std::int64_t route_ns = 0;          // time in the route phase, all frames
  std::int64_t route_frames = 0;      // frames whose route phase was timed
  std::int64_t reached_cells = 0;     // cells the ten waves of one frame reached, summed
};

struct SweepRow {
  std::string map;    // the path as given
  int status = 0;     // the exit status a bench of this map would end with
  std::string error;  // the loader's message or the run-time error's report; empty when measured
  bool loaded = false;
  int width = 0;
  int height = 0;
  std::int64_t open_cells = 0;  // cells of columns 1..W, rows 1..H a wave may enter
  std::string digest;           // MapDigest as loaded
  FigureContext context;        // of the run, from its start
  SweepCounts counts;
};

// The figures of a row; absent where there is nothing to divide by.
struct SweepFigures {
  double median = 0;                    // frames per second over every figure, as the bench's summary "median" gives it
  std::optional<double> steady_median;  // after the warm-up, as the bench's "steadyMedian"
  std::optional<double> frame_ns;
  std::optional<double> trace_ns;  // one of the ten traces of a frame
  std::optional<double> ns_per_reached_cell;
};
SweepFigures FiguresOf(const SweepCounts& counts);

// Cells of columns 1..MapWidth, rows 1..MapHeight that are no wall for the
// route tracer (tile 3..7 is a wall).
std::int64_t OpenCells(const World& world);
// What a row of either sweep (timed, or counted) says of the map it loaded.
template <typename Row>
void NoteLoadedMap(Row& row, const World& world) {
  row.loaded = true;
  row.width = world.MapWidth;
  row.height = world.MapHeight;
  row.open_cells = OpenCells(world);
  row.digest = MapDigest(world);
}
// Cells holding a distance 1..129 in the route grids of the world, summed
// over every traced tank.
std::int64_t ReachedCells(const World& world);

// Loads the map and runs the bench's frame loop on it for `seconds`
// seconds. A failed load or a run-time error ends the row with its status
// and message; nothing is printed and nothing is thrown. `on_second`, when
// set, hears the count of seconds measured after each one.
SweepRow SweepMap(const std::string& path, int seconds, const std::function<void(std::size_t)>& on_second = {});

}  // namespace vorlent
