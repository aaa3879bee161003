// ai_test sweep MAP... [--seconds S] [--json] [--plot FILE.png] [--plot-size WxH]
// ai_test sweep MAP... --instructions [--frames N] [--json]
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/bench/bench_instructions.h"
#include "app/cli/command_help.h"
#include "app/cli/command_line.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/json_read.h"
#include "app/cli/map_load_note.h"
#include "app/cli/output.h"
#include "app/cli/tracer_option.h"
#include "app/sweep/sweep_count.h"
#include "app/sweep/sweep_plot.h"
#include "app/sweep/sweep_progress.h"
#include "app/sweep/sweep_report.h"
#include "app/sweep/sweep_run.h"

namespace vorlent {

namespace {

// The parser writes straight into these members, so an option that is not given keeps its default
// here. An empty `plot` means no picture, and `plot_size` stays text until ParsePlotSize has
// checked it.
struct SweepOptions {
  std::vector<std::string> maps;
  int seconds = 3;
  bool json = false;
  std::string plot;
  std::string plot_size = "960x640";
  bool instructions = false;  // count under valgrind instead of timing
  std::int64_t frames = kDefaultCountedFrames;
};

// One side of WxH: decimal digits only, as every number on the command line
// (no sign, no blank), 100..8192.
bool ParsePlotSide(std::string_view text, int& side) {
  // Four digits at most always fit an int, which is why the result of from_chars needs no check.
  // "0100" passes as 100, "9000" gets past this line but fails the range, and "10000" is refused
  // for its length.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  std::from_chars(text.data(), text.data() + text.size(), side);
  return side >= 100 && side <= 8192;
}

// Splits at the first x: "960x640" gives 960 and 640, while "960x640x2" leaves "640x2" as the
// second side and is refused. `size` is written only once both sides have passed.
bool ParsePlotSize(std::string_view text, PlotSize& size) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int width = 0, height = 0;
  if (!ParsePlotSide(text.substr(0, x), width) || !ParsePlotSide(text.substr(x + 1), height)) return false;
  size = {width, height};
  return true;
}

// sweep --instructions: a count per map, in the maps' order.
int SweepInstructions(const SweepOptions& options) {
  std::vector<SweepCountRow> rows;
  int worst = kExitOk;
  Output out;
  for (std::size_t i = 0; i < options.maps.size(); ++i) {
    const std::string& map = options.maps[i];
    std::fprintf(stderr, "ai_test sweep: map %zu of %zu, %s: instructions of %lld and %lld frames under valgrind\n",
                 i + 1, options.maps.size(), map.c_str(), static_cast<long long>(options.frames),
                 static_cast<long long>(2 * options.frames));
    // A map that fails still gets its row, and the loop goes on to the next one.
    rows.push_back(CountMap(map, options.frames));
    const SweepCountRow& row = rows.back();
    // The command ends with the numerically highest status among the maps, so a later success
    // cannot hide an earlier failure.
    worst = std::max(worst, row.status);
    if (!row.error.empty()) std::fprintf(stderr, "ai_test sweep: %s: %s\n", map.c_str(), OneLine(row.error).c_str());
    // JSON goes out map by map, and a failed write stops the command before another map is
    // counted. The table waits for the end because it is made from the rows together.
    if (options.json) {
      out.Write(SweepCountJson(row) + "\n");
      if (!out.Flush()) return out.Report("sweep");
    }
  }
  if (!options.json) out.Write(SweepCountTable(rows));
  if (!out.Finish()) return out.Report("sweep");
  return worst;
}

int Sweep(const SweepOptions& options, PlotSize plot_size) {
  std::vector<SweepRow> rows;
  int worst = kExitOk;
  Output out;
  SweepProgress progress(stderr);
  for (std::size_t i = 0; i < options.maps.size(); ++i) {
    const std::string& map = options.maps[i];
    // SweepMap gets this as its callback to report the second it has reached; the map's number is
    // i + 1 because people count from 1.
    const auto show = [&](std::size_t second) {
      progress.Show(SweepProgressText(i + 1, options.maps.size(), map, second, options.seconds));
    };
    show(0);
    rows.push_back(SweepMap(map, options.seconds, show));
    progress.Clear();  // stdout and stderr may share the terminal
    const SweepRow& row = rows.back();
    worst = std::max(worst, row.status);
    const std::string shown = ShownPath(map);
    if (!row.error.empty()) std::fprintf(stderr, "ai_test sweep: %s: %s\n", shown.c_str(), OneLine(row.error).c_str());
    // The line above names the file already; a source given for a map also
    // gets its cure, and a file that is no map the reason `map show` gives.
    std::string cure;
    // The order matters: the cure is asked for first, and MapFileFault only when that came back
    // empty. With other statuses `cure` stays empty and no second line is printed.
    if (row.status == kExitLoadFailed && (cure = MapLoadCure(map)).empty()) cure = MapFileFault(map);
    if (!cure.empty()) std::fprintf(stderr, "ai_test sweep: %s: %s\n", shown.c_str(), cure.c_str());
    if (options.json) {
      out.Write(SweepJsonLine(row) + "\n");
      if (!out.Flush()) return out.Report("sweep");
    }
  }
  if (!options.json) out.Write(SweepTable(rows));
  // The results are finished before the plot is started, so a plot that fails does not cost the
  // caller the figures already measured.
  if (!out.Finish()) return out.Report("sweep");
  if (!options.plot.empty()) {
    std::string error;
    if (!SaveSweepPlot(PlotPointsOf(rows), plot_size, options.plot, error)) {
      std::fprintf(stderr, "ai_test sweep: %s\n", error.c_str());
      // A failed plot lifts the status to at least kExitOutputFailed; a higher one from a map
      // stays.
      worst = std::max(worst, kExitOutputFailed);
    }
  }
  return worst;
}

}  // namespace

// Declares the options, parses them, then refuses combinations that do not fit before a map is
// run. With --instructions the work goes to SweepInstructions, otherwise to the timed Sweep, and
// the status of either is the command's.
int SweepCommand(int argc, char** argv) {
  CLI::App app{"The headless bench on each map in turn, then a table of what each frame costs", "ai_test sweep"};
  SweepOptions options;
  app.add_option("MAP", options.maps, "the map files, one row each")->required();
  // The text must first be a decimal integer and then lie in 1..86400, so one map can take a day
  // at most.
  app.add_option("--seconds", options.seconds, "seconds per map (default 3)")
      ->option_text("S")
      ->check(DecimalInteger())
      ->check(InRange(1LL, 86400LL));
  app.add_flag("--json", options.json,
               "one JSON object per map instead of the table (for compare, which needs 4 steady figures a map "
               "a side: --seconds 5 or more)");
  app.add_option("--plot", options.plot, "also draw frame cost against grid cells into this PNG file")
      ->option_text("FILE.png");
  app.add_option("--plot-size", options.plot_size, "the plot's size in pixels, each 100..8192 (default 960x640)")
      ->option_text("WxH");
  AddTracerOption(app);
  // The option pointer is kept for its count(), which tells whether the user typed the flag.
  CLI::Option* instructions =
      app.add_flag("--instructions", options.instructions,
                   "count each map's instructions per frame and per phase under valgrind instead of timing");
  CLI::Option* frames = AddFramesOption(app, options.frames, "with --instructions: frames counted (default 100000)");
  UseCommandHelp(app,
                 {{"ai_test sweep MAP... [--seconds S] [--json] [--plot FILE.png] [--plot-size WxH]",
                   "ai_test sweep MAP... --instructions [--frames N] [--json]"},
                  {},
                  {{"ai_test sweep maps/*.map --seconds 1", "one row per map: size, open cells, frame and trace costs"},
                   {"ai_test sweep maps/*.map --json --plot /tmp/sweep.png",
                    "one JSON object per map, and the plot of frame cost against grid cells"}},
                  {StandardExit(kExitOk),
                   {kExitLoadFailed, "a map could not be loaded (its row says why; the sweep goes on)"},
                   StandardExit(kExitBadArguments),
                   {kExitRunError, "a map's run ended with a run-time error (its row holds the report)"},
                   StandardExit(kExitOutputFailed)}});
  // A status here means that the command ends now; without one the options are filled in and the
  // checks below can rely on them.
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  if (instructions->count() > 0) {
    // Counts are tested, not values: --seconds 3 equals the default, yet beside --instructions it
    // is refused like any other number.
    if (app.count("--seconds") + app.count("--plot") + app.count("--plot-size") > 0)
      return RefuseArguments(app, "--instructions counts frames, not time: no --seconds, --plot or --plot-size");
    return SweepInstructions(options);
  }
  // Again by count, so --frames 100000 is refused without --instructions although it changes
  // nothing.
  if (frames->count() > 0) return RefuseArguments(app, "--frames goes with --instructions");
  PlotSize plot_size;
  // Checked even when no --plot is given, so a malformed size is refused rather than silently
  // ignored.
  if (!ParsePlotSize(options.plot_size, plot_size))
    return RefuseArguments(app, "--plot-size must be WxH, each 100..8192");
  // Asked before the sweep, since the maps may take long to time and the picture is drawn only
  // after the last of them.
  if (!options.plot.empty() && !SweepPlotAvailable())
    return RefuseArguments(app, "this build cannot draw (no Qt Charts)");
  return Sweep(options, plot_size);
}

}  // namespace vorlent
