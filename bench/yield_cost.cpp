// What one yield costs: the window's (every pending window event served)
// against cheaper forms of the same call, and the console bench's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QWidget>
#include <cstdio>

#include "app/bench/bench_platform.h"
#include "app/cli/exit_status.h"
#include "shell/frm_main.h"
#include "shell/qt_platform.h"

namespace {

void BM_ProcessEventsAll(benchmark::State& state) {
  for (auto _ : state) QCoreApplication::processEvents();
}
BENCHMARK(BM_ProcessEventsAll);

void BM_ProcessEventsNoWait(benchmark::State& state) {
  // The second argument is a time limit in milliseconds, which bounds repeated passes over the
  // queue, not a single handler that runs long.
  for (auto _ : state) QCoreApplication::processEvents(QEventLoop::AllEvents, 0);
}
BENCHMARK(BM_ProcessEventsNoWait);

void BM_ProcessEventsExcludeInput(benchmark::State& state) {
  // Input events held back here are not dropped: they stay queued for a later call without this
  // flag.
  for (auto _ : state) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
BENCHMARK(BM_ProcessEventsExcludeInput);

void BM_QtPlatformYieldWithWindow(benchmark::State& state) {
  vorlent::World world;
  vorlent::QtPlatform platform(vorlent::ExitStatusOf);
  vorlent::FrmMain window(world, platform, "/nowhere/");
  // Building and loading the window happens before the loop, so only the yields are timed.
  window.Load();
  for (auto _ : state) platform.Yield();
}
BENCHMARK(BM_QtPlatformYieldWithWindow);

void BM_BenchPlatformYield(benchmark::State& state) {
  std::int32_t frames = 0;
  // Both output streams go to the null device, so printed figures cannot mix with the benchmark's
  // report.
  std::FILE* sink = std::fopen("/dev/null", "w");
  vorlent::BenchPlatform platform(frames, 0, vorlent::FigureFormat::kText, sink, sink);
  platform.StartTicking();
  for (auto _ : state) platform.Yield();
  std::fclose(sink);
}
BENCHMARK(BM_BenchPlatformYield);

}  // namespace

int main(int argc, char** argv) {
  // Must exist before any benchmark creates a widget, and it takes Qt's own options out of argv
  // before the benchmark library parses the rest.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
