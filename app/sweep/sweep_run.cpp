#include "app/sweep/sweep_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numeric>

#include "ai/route_trace.h"
#include "app/bench/bench_platform.h"
#include "app/bench/bench_report.h"
#include "app/cli/exit_status.h"
#include "ground/streams.h"
#include "sim/frame_step.h"
#include "sim/phase_clock.h"
#include "sim/test_run.h"
#include "world/open_cells.h"

namespace vorlent {

namespace {

// The bench platform writes its figures and message boxes into memory
// (stderr when no such stream can be made); the row keeps the messages,
// without their final line breaks.
std::FILE* FileOf(ScratchStream& stream) { return stream.file() != nullptr ? stream.file() : stderr; }

std::string MessagesOf(ScratchStream& stream) {
  std::string text = stream.Text();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

double PerUnit(double total, double units) { return total / units; }

}  // namespace

SweepFigures FiguresOf(const SweepCounts& counts) {
  SweepFigures figures;
  figures.median = MedianFigure(counts.figures);
  figures.steady_median = SteadyFiguresOf(counts.figures).median;
  if (counts.frames > 0) figures.frame_ns = PerUnit(counts.elapsed_ns, static_cast<double>(counts.frames));
  if (counts.route_frames > 0) {
    const double route_ns = PerUnit(static_cast<double>(counts.route_ns), static_cast<double>(counts.route_frames));
    figures.trace_ns = route_ns / kTracedTanks;
    if (counts.reached_cells > 0) figures.ns_per_reached_cell = PerUnit(route_ns, counts.reached_cells);
  }
  return figures;
}

std::int64_t OpenCells(const World& world) {
  std::int64_t open = 0;
  ForEachOpenCell(world, [&open](std::int32_t, std::int32_t) { ++open; });
  return open;
}

std::int64_t ReachedCells(const World& world) {
  std::int64_t reached = 0;
  for (int tank = 1; tank <= kTanks; ++tank) {
    const ByteGrid& grid = world.RouteTable(static_cast<i16>(tank)).Grid;
    if (!grid.exists()) continue;
    const std::uint8_t* cell = grid.data();
    for (std::size_t i = 0; i < grid.cell_count(); ++i) {
      if (IsGridDistance(cell[i])) ++reached;
    }
  }
  return reached;
}

SweepRow SweepMap(const std::string& path, int seconds, const std::function<void(std::size_t)>& on_second) {
  SweepRow row;
  row.map = path;
  auto world = std::make_unique<World>();
  std::int32_t frame_count = 0;
  ScratchStream out, err;
  BenchPlatform platform(frame_count, seconds, FigureFormat::kText, FileOf(out), FileOf(err));
  platform.OnFigure(on_second);
  PhaseCosts costs;
  PhaseClock phase_clock(costs);
  std::chrono::steady_clock::time_point start;
  // The bench's test run with --phases: the route phase is timed through
  // the frame step's phase hook, and the load is no part of any figure.
  TestRun run(*world, platform, frame_count);
  run.options.cannot_start_box = false;
  run.options.observer = &phase_clock;
  run.options.on_start = [&] {
    NoteLoadedMap(row, *world);
    row.context = FigureContextOf(CurrentMachineFacts(std::nullopt), std::nullopt, std::time(nullptr));
    start = std::chrono::steady_clock::now();
    platform.StartTicking();
    phase_clock.Start();
  };
  const TestEnd end = RunTest(run, path);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (end != TestEnd::kEnded || !row.loaded) {
    row.status = kExitLoadFailed;
    row.error = MessagesOf(err);  // the loader's message
    return row;
  }

  SweepCounts& counts = row.counts;
  counts.figures = platform.figures();
  counts.frames = std::accumulate(counts.figures.begin(), counts.figures.end(), std::int64_t{0}) + frame_count;
  counts.elapsed_ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
  counts.route_ns = costs.ns[static_cast<int>(FramePhase::kRoutes)];
  counts.route_frames = costs.frames;
  row.status = ExitStatusOf(*run.ended);
  if (row.status != kExitOk) {
    row.error = MessagesOf(err);  // the run-time error's report, as its box showed it
    return row;
  }
  // Every frame of a bench traces the same ten routes, so the grids the last
  // frame left stand for each frame.
  counts.reached_cells = ReachedCells(*world);
  return row;
}

}  // namespace vorlent
