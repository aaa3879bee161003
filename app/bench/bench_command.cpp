// ai_test bench [--map FILE] [--seconds S] [--phases] [--json] [--pin CPU]
#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <optional>

#include "app/bench/bench_loop.h"
#include "app/bench/bench_report.h"
#include "app/bench/cpu_pin.h"
#include "app/bench/machine_check.h"
#include "app/cli/decimal_option.h"
#include "app/cli/output.h"
#include "app/commands.h"
#include "shell/app_path.h"
#include "shell/bench_platform.h"
#include "sim/frame_step.h"
#include "world/map_loader.h"

namespace vorlent {

namespace {

struct BenchOptions {
  std::string map;
  int seconds = 0;  // 0: until interrupted
  bool phases = false;
  bool json = false;
  std::optional<int> pin_cpu;
};

void RequestStop(int /*signal*/) { g_bench_stop_requested = 1; }

// Said once, before the first figure; the bench runs all the same.
void WarnOfUnsteadyMachine(std::optional<int> pinned_cpu) {
  for (const std::string& warning : MachineWarnings(CurrentMachineFacts(pinned_cpu))) {
    std::fprintf(stderr, "ai_test bench: warning: %s\n", warning.c_str());
  }
  std::fflush(stderr);
}

void ReportUnhandled(const RunError& error) { std::fprintf(stderr, "%s\n", UnhandledErrorReport(error).c_str()); }

// Runs the frame loop until the platform ends it; returns the exit status.
int RunFrames(World& world, BenchPlatform& platform, std::int32_t& frame_count, PhaseCosts* costs) {
  try {
    if (costs != nullptr) TimedGameLoop(world, platform, frame_count, *costs);
    GameLoop(world, platform, frame_count);
  } catch (const ProgramEnded& end) {
    return end.status;  // the tracer has shown its own report
  } catch (const RunError& error) {
    ReportUnhandled(error);
  } catch (const std::bad_alloc&) {
    ReportUnhandled(RunError(ErrorNumber::OutOfMemory));
  }
  return kExitRunError;
}

int WriteFailed(int error) {
  std::fprintf(stderr, "ai_test bench: cannot write the standard output: %s\n", std::strerror(error));
  return kExitOutputFailed;
}

int RunBench(const BenchOptions& options) {
  if (options.pin_cpu) {
    std::string error;
    if (!PinToCpu(*options.pin_cpu, error)) {
      std::fprintf(stderr, "ai_test bench: --pin %d: %s\n", *options.pin_cpu, error.c_str());
      return kExitBadArguments;
    }
  }
  auto world = std::make_unique<World>();
  std::int32_t frame_count = 0;
  BenchPlatform platform(frame_count, options.seconds, options.json ? FigureFormat::kJson : FigureFormat::kText, stdout,
                         stderr);
  const std::string path = options.map.empty() ? DefaultMapPath(AppPath()) : options.map;
  if (!LoadMap(*world, platform, path)) return kExitLoadFailed;  // the loader has said why

  WarnOfUnsteadyMachine(options.pin_cpu);
  g_bench_stop_requested = 0;
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  PhaseCosts costs;
  const auto start = std::chrono::steady_clock::now();
  platform.StartTicking();
  const int status = RunFrames(*world, platform, frame_count, options.phases ? &costs : nullptr);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (status == kExitOutputFailed) return WriteFailed(platform.write_error());
  if (status != kExitOk) return status;

  BenchSummary summary;
  summary.figures = platform.figures();
  summary.frames = std::accumulate(summary.figures.begin(), summary.figures.end(), std::int64_t{0}) + frame_count;
  summary.elapsed_ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
  summary.map_width = world->MapWidth;
  summary.map_height = world->MapHeight;
  summary.phases = options.phases ? &costs : nullptr;
  Output out;
  out.Write(options.json ? SummaryJson(summary) + "\n" : SummaryLine(summary) + "\n" + PhaseLines(summary));
  return out.Finish() ? kExitOk : out.Report("bench");
}

}  // namespace

int BenchCommand(int argc, char** argv) {
  CLI::App app{"The test run without a window: prints the frames-per-second figure once a second", "ai_test bench"};
  BenchOptions options;
  app.add_option("--map", options.map, "map file (default: maps/death.map in the program's folder)")
      ->check(CLI::Validator(
          [](std::string& path) { return path.empty() ? std::string("an empty path names no map file") : ""; },
          "FILE"));
  app.add_option("--seconds", options.seconds, "stop after this many seconds (default: run until interrupted)")
      ->check(DecimalInteger())
      ->check(CLI::Range(1, 2147483647));
  app.add_flag("--phases", options.phases, "at the end, the average cost of each phase of a frame");
  app.add_flag("--json", options.json, "JSON lines: one object per second and a summary object");
  int pin_cpu = 0;
  CLI::Option* pin =
      app.add_option("--pin", pin_cpu, "run on this one CPU (0-based), for steadier figures")->check(DecimalInteger());
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "ai_test bench: %s\n", e.what());
    return kExitBadArguments;
  }
  if (pin->count() > 0) options.pin_cpu = pin_cpu;
  return RunBench(options);
}

}  // namespace vorlent
