/*
 * Turns the rows of a timed sweep into the table, the JSON lines and the plot's points. All three
 * get their figures from FiguresOf on the row's raw counts, so they agree apart from the table's
 * rounding. A figure with nothing to divide by becomes "-" in the table and null in the JSON, and
 * a map without a frame cost gets no point. A non-empty `error` marks a row as failed in all
 * three.
 */
#include "app/sweep/sweep_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/bench/bench_report.h"

namespace vorlent {

namespace {

constexpr int kColumns = 7;
constexpr std::array<const char*, kColumns> kHeaders = {
    "map",          "width x height", "open cells",         "steady median frames/s",
    "ns per frame", "ns per trace",   "ns per reached cell"};

std::string Fixed(const std::optional<double>& value, const char* format) {
  if (!value) return "-";
  char text[48];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

std::array<std::string, kColumns> Cells(const SweepRow& row) {
  const SweepFigures figures = FiguresOf(row.counts);
  return {row.map,
          std::to_string(row.width) + "x" + std::to_string(row.height),
          std::to_string(row.open_cells),
          Fixed(figures.steady_median, "%.1f"),
          Fixed(figures.frame_ns, "%.1f"),
          Fixed(figures.trace_ns, "%.1f"),
          Fixed(figures.ns_per_reached_cell, "%.3f")};
}

std::string Padded(const std::string& text, std::size_t width, bool left) {
  const std::string pad(width > text.size() ? width - text.size() : 0, ' ');
  return left ? text + pad : pad + text;
}

nlohmann::ordered_json OrNull(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

// A CR right before an LF is dropped and the LF writes the separator, so "a\r\nb" gives "a; b"
// with one separator, not two. A lone CR becomes "; " too.
std::string OneLine(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' || text[i] == '\r' ? std::string("; ") : std::string(1, text[i]);
  }
  return out;
}

std::string SweepTable(const std::vector<SweepRow>& rows) {
  std::array<std::size_t, kColumns> widths{};
  for (int c = 0; c < kColumns; ++c) widths[c] = std::string(kHeaders[c]).size();
  std::vector<std::array<std::string, kColumns>> cells;
  // No line can be padded until the widest cell is known, so this pass only collects. A failed row
  // still adds its cells, to keep cells[i] in step with rows[i], but widens the name column alone.
  for (const SweepRow& row : rows) {
    cells.push_back(Cells(row));
    widths[0] = std::max(widths[0], row.map.size());
    if (!row.error.empty()) continue;
    for (int c = 1; c < kColumns; ++c) widths[c] = std::max(widths[c], cells.back()[c].size());
  }
  // Generic because the headers are C strings and the cells are std::string; Padded accepts both.
  const auto line = [&](const auto& texts) {
    std::string out = Padded(texts[0], widths[0], true);
    for (int c = 1; c < kColumns; ++c) out += "  " + Padded(texts[c], widths[c], false);
    return out + "\n";
  };
  std::string table = line(kHeaders);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].error.empty()) {
      table += line(cells[i]);
    } else {
      table += Padded(rows[i].map, widths[0], true) + "  error: " + OneLine(rows[i].error) + "\n";
    }
  }
  return table;
}

std::vector<PlotPoint> PlotPointsOf(const std::vector<SweepRow>& rows) {
  std::vector<PlotPoint> points;
  for (const SweepRow& row : rows) {
    const SweepFigures figures = FiguresOf(row.counts);
    // Converted before multiplying, so a large grid cannot overflow int.
    const double cells = static_cast<double>(row.width) * static_cast<double>(row.height);
    // The plot's axes are logarithmic, where zero has no place. A run that ended in an error can
    // still have a frame cost, hence the test of `error` as well.
    if (!row.error.empty() || !figures.frame_ns || *figures.frame_ns <= 0 || cells <= 0) continue;
    // "maps/river.map" is labelled "river", and a 200 by 100 grid lies at 20000 cells.
    points.push_back({std::filesystem::path(row.map).stem().string(), cells, *figures.frame_ns});
  }
  return points;
}

std::string SweepJsonLine(const SweepRow& row) {
  const SweepFigures figures = FiguresOf(row.counts);
  const bool measured = row.error.empty();
  nlohmann::ordered_json json;
  json["map"] = row.map;
  // A map can load and then fail while it runs: size and digest stay, and only the measured values
  // turn null.
  json["width"] = row.loaded ? nlohmann::ordered_json(row.width) : nullptr;
  json["height"] = row.loaded ? nlohmann::ordered_json(row.height) : nullptr;
  json["digest"] = row.loaded ? nlohmann::ordered_json(row.digest) : nullptr;
  json["openCells"] = row.loaded ? nlohmann::ordered_json(row.open_cells) : nullptr;
  json["median"] = measured ? nlohmann::ordered_json(figures.median) : nullptr;
  json["steadyMedian"] = measured ? OrNull(figures.steady_median) : nullptr;
  json["frameNs"] = measured ? OrNull(figures.frame_ns) : nullptr;
  json["traceNs"] = measured ? OrNull(figures.trace_ns) : nullptr;
  json["nsPerReachedCell"] = measured ? OrNull(figures.ns_per_reached_cell) : nullptr;
  json["reachedCells"] = measured ? nlohmann::ordered_json(row.counts.reached_cells) : nullptr;
  // Written for failed rows too: empty after a failed load, and after a run-time error the figures
  // gathered until then.
  json["figures"] = row.counts.figures;
  // As in the bench's summary: the first figures are warm-up, which compare
  // leaves out.
  json["warmup"] = SteadyFiguresOf(row.counts.figures).warmup;
  if (!measured) {
    json["error"] = row.error;
    json["status"] = row.status;
  }
  if (row.loaded) json["context"] = FigureContextJson(row.context);
  // Map paths and messages are bytes, not always UTF-8: replace what is not.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace vorlent
