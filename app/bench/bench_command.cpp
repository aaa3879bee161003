// ai_test bench [--map FILE] [--seconds S] [--phases] [--json] [--pin CPU]
// ai_test bench --instructions [--frames N] [--map FILE] [--json]
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <numeric>
#include <optional>

#include "app/bench/bench_instructions.h"
#include "app/bench/bench_platform.h"
#include "app/bench/bench_report.h"
#include "app/bench/cpu_pin.h"
#include "app/bench/figure_context.h"
#include "app/bench/machine_check.h"
#include "app/cli/app_path.h"
#include "app/cli/command_help.h"
#include "app/cli/command_line.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/map_load_note.h"
#include "app/cli/output.h"
#include "app/cli/tracer_option.h"
#include "ground/interrupts.h"
#include "sim/phase_clock.h"
#include "sim/test_run.h"

namespace vorlent {

namespace {

struct BenchOptions {
  std::string map;
  int seconds = 0;  // 0: until interrupted
  bool phases = false;
  bool json = false;
  std::optional<int> pin_cpu;
  bool instructions = false;  // count under valgrind instead of timing
  std::int64_t frames = kDefaultCountedFrames;
};

void RequestStop(int /*signal*/) { g_bench_stop_requested = 1; }

// Said once, before the first figure; the bench runs all the same.
void WarnOfUnsteadyMachine(const MachineFacts& facts) {
  for (const std::string& warning : MachineWarnings(facts)) {
    std::fprintf(stderr, "ai_test bench: warning: %s\n", warning.c_str());
  }
  std::fflush(stderr);
}

// What the summary says of the map: where it came from and, taken before
// the first frame can break a wall, what it held.
struct MapFacts {
  std::string path;
  std::string digest;
};

// --pin CPU: false, with the reason on stderr, when that CPU cannot be had.
bool PinAsAsked(std::optional<int> cpu) {
  if (!cpu) return true;
  std::string error;
  if (PinToCpu(*cpu, error)) return true;
  std::fprintf(stderr, "ai_test bench: --pin %d: %s\n", *cpu, error.c_str());
  return false;
}

int WriteFailed(int error) {
  std::fprintf(stderr, "ai_test bench: cannot write the standard output: %s\n", std::strerror(error));
  return kExitOutputFailed;
}

// The summary after the last figure: every frame of the run, the figures'
// spread and, with --phases, what each phase cost. Returns the exit status:
// a summary that could not be written is a lost output.
int PrintSummary(const BenchOptions& options, const BenchPlatform& platform, const World& world, const MapFacts& map,
                 const FigureContext& context, std::int32_t frames_since_figure,
                 std::chrono::steady_clock::duration elapsed, const PhaseCosts& costs) {
  BenchSummary summary;
  summary.figures = platform.figures();
  summary.frames =
      std::accumulate(summary.figures.begin(), summary.figures.end(), std::int64_t{0}) + frames_since_figure;
  summary.elapsed_ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
  summary.map_width = world.MapWidth;
  summary.map_height = world.MapHeight;
  summary.map_path = map.path;
  summary.map_digest = map.digest;
  summary.phases = options.phases ? &costs : nullptr;
  summary.context = &context;
  Output out;
  out.Write(options.json ? SummaryJson(summary) + "\n" : SummaryLine(summary) + "\n" + PhaseLines(summary));
  return out.Finish() ? kExitOk : out.Report("bench");
}
int RunBench(const BenchOptions& options) {
  if (!PinAsAsked(options.pin_cpu)) return kExitBadArguments;
  auto world = std::make_unique<World>();
  std::int32_t frame_count = 0;
  BenchPlatform platform(frame_count, options.seconds, options.json ? FigureFormat::kJson : FigureFormat::kText, stdout,
                         stderr);
  PhaseCosts costs;
  PhaseClock phase_clock(costs);
  std::chrono::steady_clock::time_point start;
  MapFacts map{options.map.empty() ? DefaultMapPath(DataFolder()) : options.map, ""};
  FigureContext context;
  std::optional<InterruptHandler> before;  // set once the run has started
  TestRun run(*world, platform, frame_count);
  run.options.cannot_start_box = false;  // the loader has said why
  run.options.observer = options.phases ? &phase_clock : nullptr;
  // The load is no part of any figure: the clocks start with the first frame.
  run.options.on_start = [&] {
    const MachineFacts facts = CurrentMachineFacts(options.pin_cpu);
    WarnOfUnsteadyMachine(facts);
    context = FigureContextOf(facts, options.pin_cpu, std::time(nullptr));
    map.digest = MapDigest(*world);
    g_bench_stop_requested = 0;
    // Every interrupt (SIGTERM, a closed terminal's SIGHUP, Ctrl-Break)
    // ends the run like Ctrl-C: with its summary.
    before = SetInterruptHandler(RequestStop);
    start = std::chrono::steady_clock::now();
    platform.StartTicking();
    phase_clock.Start();
  };
  const TestEnd end = RunTest(run, map.path);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (before) SetInterruptHandler(*before);
  if (end != TestEnd::kEnded) {
    PrintMapLoadNote("ai_test bench", map.path);  // after the loader's own message
    return kExitLoadFailed;
  }
  // A figure that could not be written ended the run.
  if (platform.write_error() != 0) return WriteFailed(platform.write_error());
  // A run-time error's report is on stderr already.
  if (const int status = ExitStatusOf(*run.ended); status != kExitOk) return status;
  return PrintSummary(options, platform, *world, map, context, frame_count, elapsed, costs);
}

}  // namespace

int BenchCommand(int argc, char** argv) {
  CLI::App app{"The test run without a window: prints the frames-per-second figure once a second", "ai_test bench"};
  BenchOptions options;
  app.add_option("--map", options.map, "the map file (default: maps/death.map beside the program or in share/ai_test)")
      ->option_text("FILE")
      ->check(CLI::Validator(
          [](std::string& path) { return path.empty() ? std::string("an empty path names no map file") : ""; },
          "FILE"));
  app.add_option("--seconds", options.seconds, "stop after S seconds of wall time (default: run until Ctrl-C)")
      ->option_text("S")
      ->check(DecimalInteger())
      ->check(InRange(1LL, 2147483647LL));
  app.add_flag("--phases", options.phases, "at the end, the average cost of each phase of a frame");
  app.add_flag("--json", options.json, "JSON lines: one object per second and a summary object");
  int pin_cpu = 0;
  CLI::Option* pin =
      app.add_option("--pin", pin_cpu, "run on this one CPU (0-based), for steadier figures")->option_text("CPU");
  AddTracerOption(app);
  app.add_flag("--instructions", options.instructions,
               "count the instructions per frame and per phase under valgrind instead of timing: the same count in "
               "every run");
  CLI::Option* frames = AddFramesOption(app, options.frames, "with --instructions: frames counted (default 100000)");
  UseCommandHelp(app, {{"ai_test bench [--map FILE] [--seconds S] [--phases] [--json] [--pin CPU]",
                        "ai_test bench --instructions [--frames N] [--map FILE] [--json]"},
                       {},
                       {{"ai_test bench --seconds 10", "ten figures, one a second, then the summary line"},
                        {"ai_test bench --seconds 8 --json --pin 2 > new.jsonl",
                         "figure lines on CPU 2, for `ai_test compare old.jsonl new.jsonl`"},
                        {"ai_test bench --instructions --frames 20000 --json > new.jsonl",
                         "instructions per frame and per phase, exact, for `ai_test compare`"}},
                       {StandardExit(kExitOk), StandardExit(kExitLoadFailed), StandardExit(kExitBadArguments),
                        StandardExit(kExitRunError), StandardExit(kExitOutputFailed)}});
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  if (pin->count() > 0) options.pin_cpu = pin_cpu;
  if (options.instructions) {
    if (options.pin_cpu || options.phases || options.seconds != 0)
      return RefuseArguments(app, "--instructions counts frames, not time: no --seconds, --phases or --pin");
    return BenchInstructions(options.map.empty() ? DefaultMapPath(DataFolder()) : options.map, options.frames,
                             options.json);
  }
  if (frames->count() > 0) return RefuseArguments(app, "--frames goes with --instructions");
  return RunBench(options);
}

}  // namespace vorlent
