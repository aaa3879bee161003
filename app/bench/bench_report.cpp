/*
 * Turns a finished run's BenchSummary into text: a summary line, phase lines and a JSON object.
 * SummaryLine and SummaryJson take their numbers from the same helpers (FigureRange, MedianFigure,
 * SteadyFiguresOf), so the two forms differ in rounding and layout, not in what was computed.
 * Median, minimum and maximum cover the whole list of figures, while the steady statistics first
 * drop the warm-up. The summary is only read and no state is kept between calls, so the three
 * reports can be asked for in any order.
 */
#include "app/bench/bench_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace vorlent {

namespace {

// The zeros are what a run without figures reports as its minimum and maximum.
struct Range {
  std::int32_t min = 0;
  std::int32_t max = 0;
};

Range FigureRange(const std::vector<std::int32_t>& figures) {
  if (figures.empty()) return {};
  // On an empty list both iterators would be end(), which must not be dereferenced, hence the
  // return above.
  const auto [low, high] = std::minmax_element(figures.begin(), figures.end());
  return {*low, *high};
}

// A median is whole or ends in .5, the seconds end in a tenth: print them
// without a needless ".0".
std::string FormatMedian(double median) {
  char text[32];
  // The round trip through a 64-bit integer picks the format: 61.0 comes back unchanged and prints
  // as "61", 61.5 comes back as 61 and prints as "61.5".
  std::snprintf(text, sizeof text, median == static_cast<double>(static_cast<std::int64_t>(median)) ? "%.0f" : "%.1f",
                median);
  return text;
}

// The measured seconds to a tenth, whole ones without ".0".
double MeasuredSeconds(const BenchSummary& summary) { return std::round(summary.elapsed_ns / 1e8) / 10.0; }

// Takes a fraction, not a percentage: 0.0123 gives "1.23%".
std::string FormatPercent(double fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", 100.0 * fraction);
  return text;
}

std::string SteadyWords(const SteadyFigures& steady) {
  const auto figure = [](const std::optional<double>& value) { return value ? FormatMedian(*value) : "-"; };
  std::string words = "warmup " + std::to_string(steady.warmup) + " steadyMedian " + figure(steady.median) + " iqr " +
                      figure(steady.iqr) + " cv " + (steady.cv ? FormatPercent(*steady.cv) : "-") + " ci95 ";
  words += steady.ci95 ? FormatMedian(steady.ci95->low) + " " + FormatMedian(steady.ci95->high) : "-";
  // The note hangs on ci95 alone; a "-" for the median, iqr or cv does not bring it out by itself.
  if (!steady.ci95) words += " (too few seconds after warm-up)";
  return words;
}

template <typename T>
nlohmann::ordered_json OrNull(const std::optional<T>& value) {
  // Both arms are built as ordered_json because a value and nullptr share no common type for the
  // conditional operator.
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// No frames gives 0 instead of a division by zero, whose infinity or NaN could not be written as a
// JSON number.
double PerFrame(double ns, std::int64_t frames) { return frames > 0 ? ns / static_cast<double>(frames) : 0.0; }

std::int64_t TotalPhaseNs(const PhaseCosts& costs) {
  std::int64_t total = 0;
  for (const std::int64_t ns : costs.ns) total += ns;
  return total;
}

// A whole of 0, as when no phase took measurable time, gives a share of 0. Otherwise 250 of 1000
// gives 0.25; PhaseLines multiplies by 100, SummaryJson writes the fraction.
double Share(std::int64_t part, std::int64_t whole) {
  return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace

// The figures come by value because sorting reorders them, and the summary's list must stay in the
// order of the seconds for SteadyFiguresOf to drop the first one.
double MedianFigure(std::vector<std::int32_t> figures) {
  if (figures.empty()) return 0;
  std::sort(figures.begin(), figures.end());
  const std::size_t mid = figures.size() / 2;
  if (figures.size() % 2 == 1) return figures[mid];
  // With four figures mid is 2, so places 1 and 2 are averaged: 58, 60, 61, 70 gives 60.5.
  // Widening to double before adding keeps two large figures from overflowing 32 bits.
  return (static_cast<double>(figures[mid - 1]) + static_cast<double>(figures[mid])) / 2.0;
}

SteadyFigures SteadyFiguresOf(const std::vector<std::int32_t>& figures) {
  SteadyFigures steady;
  // The smaller of the two keeps the start of the copy below inside the list: an empty run has a
  // warm-up of 0, a run of one second has 1 and no steady values. From 40, 60, 61, 62 the values
  // left are 60, 61, 62, just enough for the spread.
  steady.warmup = std::min(kWarmupSeconds, figures.size());
  const std::vector<double> values(figures.begin() + static_cast<std::ptrdiff_t>(steady.warmup), figures.end());
  if (values.empty()) return steady;
  steady.median = Median(values);
  if (values.size() >= kSpreadMinSeconds) {
    steady.iqr = InterquartileRange(values);
    steady.cv = CoefficientOfVariation(values);
  }
  // MedianInterval95 answers with an empty optional when it has no interval to give, so no count
  // is tested here.
  if (const std::optional<Interval> ci = MedianInterval95(values)) steady.ci95 = *ci;
  return steady;
}

std::string SummaryLine(const BenchSummary& summary) {
  const Range range = FigureRange(summary.figures);
  return "frames " + std::to_string(summary.frames) + " seconds " + FormatMedian(MeasuredSeconds(summary)) +
         " median " + FormatMedian(MedianFigure(summary.figures)) + " min " + std::to_string(range.min) + " max " +
         std::to_string(range.max) + " map " + std::to_string(summary.map_width) + "x" +
         std::to_string(summary.map_height) + " " + SteadyWords(SteadyFiguresOf(summary.figures));
}

std::string PhaseLines(const BenchSummary& summary) {
  if (summary.phases == nullptr) return "";
  const PhaseCosts& costs = *summary.phases;
  const std::int64_t total = TotalPhaseNs(costs);
  std::string lines;
  char line[128];
  for (int i = 0; i < kFramePhaseCount; ++i) {
    // costs.ns holds sums over the run; dividing by the frames counted in the costs gives the
    // average of one frame.
    std::snprintf(line, sizeof line, "phase %s %.1f ns %.1f%%\n", kFramePhaseNames[i],
                  PerFrame(static_cast<double>(costs.ns[i]), costs.frames), 100.0 * Share(costs.ns[i], total));
    lines += line;
  }
  // The two averages use different times and frame counts: the phase total is what was charged to
  // phases, the measured one is the wall time of the loop. Their difference is time per frame that
  // no phase accounts for.
  std::snprintf(line, sizeof line, "phases total %.1f ns measured %.1f ns\n",
                PerFrame(static_cast<double>(total), costs.frames), PerFrame(summary.elapsed_ns, summary.frames));
  lines += line;
  return lines;
}

std::string SummaryJson(const BenchSummary& summary) {
  const Range range = FigureRange(summary.figures);
  // ordered_json keeps members in the order they are first set, so moving an assignment below
  // changes the order in the output.
  nlohmann::ordered_json json;
  json["frames"] = summary.frames;
  json["seconds"] = MeasuredSeconds(summary);
  json["median"] = MedianFigure(summary.figures);
  json["min"] = range.min;
  json["max"] = range.max;
  json["map"] = {{"width", summary.map_width}, {"height", summary.map_height}};
  // Has to follow the assignment of "map" above, which replaces the whole member. The path is
  // written only together with a digest.
  if (!summary.map_digest.empty()) {
    json["map"]["path"] = summary.map_path;
    json["map"]["digest"] = summary.map_digest;
  }
  json["frameNs"] = PerFrame(summary.elapsed_ns, summary.frames);
  const SteadyFigures steady = SteadyFiguresOf(summary.figures);
  json["warmup"] = steady.warmup;
  json["steadyMedian"] = OrNull(steady.median);
  json["iqr"] = OrNull(steady.iqr);
  // Stays a fraction here, while SteadyWords prints the same value as a percentage.
  json["cv"] = OrNull(steady.cv);
  json["ci95"] = steady.ci95 ? nlohmann::ordered_json::array({steady.ci95->low, steady.ci95->high})
                             : nlohmann::ordered_json(nullptr);
  if (summary.phases != nullptr) {
    const PhaseCosts& costs = *summary.phases;
    const std::int64_t total = TotalPhaseNs(costs);
    nlohmann::ordered_json phases;
    for (int i = 0; i < kFramePhaseCount; ++i) {
      phases[kFramePhaseNames[i]] = {{"ns", PerFrame(static_cast<double>(costs.ns[i]), costs.frames)},
                                     {"share", Share(costs.ns[i], total)}};
    }
    // The share is 0 when nothing was timed, in step with Share, which then gives 0 for each
    // phase.
    phases["total"] = {{"ns", PerFrame(static_cast<double>(total), costs.frames)}, {"share", total > 0 ? 1.0 : 0.0}};
    json["phases"] = phases;
  }
  if (summary.context != nullptr) json["context"] = FigureContextJson(*summary.context);
  // Map paths are bytes, not always UTF-8: replace what is not.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace vorlent
