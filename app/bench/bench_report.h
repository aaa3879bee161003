// What `ai_test bench` reports at the end: the figures' summary and, with
// --phases, the cost of each phase of a frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/bench/figure_context.h"
#include "app/cli/statistics.h"
#include "sim/frame_phases.h"
#include "sim/phase_clock.h"

namespace vorlent {

struct BenchSummary {
  std::int64_t frames = 0;            // every frame completed in the run
  std::vector<std::int32_t> figures;  // one per second
  double elapsed_ns = 0;              // wall time of the frame loop
  int map_width = 0;
  int map_height = 0;
  std::string map_path;                // the map file as given
  std::string map_digest;              // MapDigest of the map as loaded, before any wall broke
  const PhaseCosts* phases = nullptr;  // null without --phases
  const FigureContext* context = nullptr;
};

// Median of the figures (mean of the middle two for an even count); 0 when
// there are none.
double MedianFigure(std::vector<std::int32_t> figures);

// The first second warms caches and clocks up: it is printed as a figure but
// left out of the statistics of the steady seconds.
inline constexpr std::size_t kWarmupSeconds = 1;
// Quartiles and a spread of fewer steady seconds would be made up.
inline constexpr std::size_t kSpreadMinSeconds = 3;

// Statistics of the figures after the warm-up; each is absent when there are
// too few steady seconds for it.
struct SteadyFigures {
  std::size_t warmup = 0;  // figures left out: kWarmupSeconds, or all of them in a shorter run
  std::optional<double> median;
  std::optional<double> iqr;     // frames per second, from kSpreadMinSeconds on
  std::optional<double> cv;      // a fraction, from kSpreadMinSeconds on
  std::optional<Interval> ci95;  // of the median, from kMedianIntervalMinCount on
};
SteadyFigures SteadyFiguresOf(const std::vector<std::int32_t>& figures);

// "frames F seconds S median M min A max B map WxH" (every figure), then the
// steady seconds' "warmup W steadyMedian M iqr Q cv C% ci95 L H", one line.
// S is the measured wall time to a tenth of a second (whole seconds without
// ".0"). What there are too few seconds for is written "-", followed by "(too
// few seconds after warm-up)".
std::string SummaryLine(const BenchSummary& summary);

// One line per phase, "phase NAME NS ns SHARE%", then "phases total NS ns
// measured NS ns"; empty without phases.
std::string PhaseLines(const BenchSummary& summary);

// The summary as one JSON object on one line, phases included when timed;
// the steady seconds' "warmup", "steadyMedian", "iqr", "cv" and "ci95" (null
// when there are too few seconds); "map" adds "path" and "digest" when the
// digest is known, and "context" comes last when there is one.
std::string SummaryJson(const BenchSummary& summary);

}  // namespace vorlent
