/*
 * Gathers and formats the rows of a sweep that counts instructions instead of timing frames.
 * CountMap loads a map in this process to describe it, then hands its path to CountInstructions
 * and keeps both results in one SweepCountRow. The table and JSON writers only read finished rows.
 * An empty `error` marks a row as counted, while `loaded` says separately whether its size and
 * digest were filled in.
 */
#include "app/sweep/sweep_count.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>

#include "ai/route_trace.h"
#include "app/bench/bench_instructions.h"
#include "app/bench/machine_check.h"
#include "app/cli/app_path.h"
#include "app/cli/exit_status.h"
#include "app/sweep/sweep_report.h"
#include "app/sweep/sweep_run.h"
#include "ground/program_path.h"
#include "world/headless_platform.h"
#include "world/map_loader.h"

namespace vorlent {

SweepCountRow CountMap(const std::string& path, std::int64_t frames) {
  SweepCountRow row;
  row.map = path;
  {
    // The block frees the world and the platform before the counting run starts; only what the row
    // holds outlives it.
    auto world = std::make_unique<World>();
    HeadlessPlatform platform;
    if (!LoadMap(*world, platform, path)) {
      row.status = kExitLoadFailed;
      // `loaded` stays false on this return, so the JSON has null for size and digest and no
      // context. Several boxes are joined by line breaks, which the table turns into "; ".
      for (const std::string& box : platform.boxes) row.error += (row.error.empty() ? "" : "\n") + box;
      return row;
    }
    NoteLoadedMap(row, *world);
  }
  row.context = FigureContextOf(CurrentMachineFacts(std::nullopt), std::nullopt, std::time(nullptr));
  const std::string self = ProgramPath();
  row.count = CountInstructions(self.empty() ? AppPath() + "ai_test" : self, path, frames, std::string(TracerInUse()));
  if (!row.count.error.empty()) {
    // The map did load, so this row keeps its size, digest and context beside the error.
    row.status = kExitBadArguments;
    row.error = row.count.error;
  }
  // What ran under valgrind, which may be other than what auto picks here.
  if (!row.count.tracer.empty()) row.context.tracer = row.count.tracer;
  return row;
}

std::string SweepCountTable(const std::vector<SweepCountRow>& rows) {
  // The phases follow the frame's total, "-" for a build that has none.
  constexpr std::size_t kColumns = 4 + kFramePhaseCount;
  std::array<std::string, kColumns> headers = {"map", "width x height", "open cells", "instructions/frame"};
  for (int i = 0; i < kFramePhaseCount; ++i) headers[4 + i] = kFramePhaseNames[i];
  std::array<std::size_t, kColumns> widths{};
  std::vector<std::array<std::string, kColumns>> cells;
  for (std::size_t c = 0; c < kColumns; ++c) widths[c] = headers[c].size();
  for (const SweepCountRow& row : rows) {
    char per_frame[64];
    std::snprintf(per_frame, sizeof per_frame, "%.1f", row.count.PerFrame());
    // Failed rows get cells as well, so that cells[i] belongs to rows[i] below.
    cells.push_back({row.map, std::to_string(row.width) + "x" + std::to_string(row.height),
                     std::to_string(row.open_cells), per_frame});
    const auto phases = PhasesPerFrame(row.count);
    for (int i = 0; i < kFramePhaseCount; ++i) {
      std::snprintf(per_frame, sizeof per_frame, "%.1f", phases ? (*phases)[i] : 0.0);
      cells.back()[4 + i] = phases ? per_frame : "-";
    }
    // An error line pads the name too, so every name counts here; the other cells of a failed row
    // are not printed and must not widen their columns.
    widths[0] = std::max(widths[0], row.map.size());
    if (!row.error.empty()) continue;
    for (std::size_t c = 1; c < kColumns; ++c) widths[c] = std::max(widths[c], cells.back()[c].size());
  }
  const auto padded = [](const std::string& text, std::size_t width, bool left) {
    // Sizes are unsigned: without the test, a text wider than its column would wrap to a huge pad.
    // Width 6 and "12.5" give two spaces.
    const std::string pad(width > text.size() ? width - text.size() : 0, ' ');
    return left ? text + pad : pad + text;
  };
  const auto line = [&](const std::array<std::string, kColumns>& texts) {
    std::string out = padded(texts[0], widths[0], true);
    for (std::size_t c = 1; c < kColumns; ++c) out += "  " + padded(texts[c], widths[c], false);
    return out + "\n";
  };
  std::string table = line(headers);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    table += rows[i].error.empty() ? line(cells[i])
                                   : padded(rows[i].map, widths[0], true) + "  error: " + OneLine(rows[i].error) + "\n";
  }
  return table;
}

std::string SweepCountJson(const SweepCountRow& row) {
  using nlohmann::ordered_json;
  const bool counted = row.error.empty();
  ordered_json json;
  json["map"] = row.map;
  json["width"] = row.loaded ? ordered_json(row.width) : nullptr;
  json["height"] = row.loaded ? ordered_json(row.height) : nullptr;
  json["digest"] = row.loaded ? ordered_json(row.digest) : nullptr;
  json["openCells"] = row.loaded ? ordered_json(row.open_cells) : nullptr;
  json["instructionsPerFrame"] = counted ? ordered_json(row.count.PerFrame()) : nullptr;
  json["frames"] = row.count.frames;
  json["instructions"] = counted ? ordered_json(row.count.instructions) : nullptr;
  json["valgrind"] = row.count.valgrind.empty() ? nullptr : ordered_json(row.count.valgrind);
  json["phases"] = counted ? CountPhasesJson(row.count) : nullptr;
  if (!counted) {
    json["error"] = row.error;
    json["status"] = row.status;
  }
  if (row.loaded) json["context"] = FigureContextJson(row.context);
  // Indent -1 keeps the object on one line, and the replace handler stops dump from throwing on a
  // path that is not UTF-8.
  return json.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace vorlent
