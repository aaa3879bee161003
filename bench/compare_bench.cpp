// What compare costs as the figures grow: the bootstrap interval of the
// ratio and a whole comparison, against one sort of the same figures (the
// least any median takes). Beyond the fixed cost of the draws (about 2 ms
// for 2 x 4000 of them) both grow as a few such sorts, n log n, not as the
// draws times a sort each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "app/cli/statistics.h"
#include "app/compare/comparison.h"

namespace {

std::vector<double> Figures(std::size_t count, double centre, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> spread(centre, 0.03 * centre);
  std::vector<double> figures(count);
  for (double& f : figures) f = std::round(spread(random));
  return figures;
}

void BM_SortTheFigures(benchmark::State& state) {
  const std::vector<double> figures = Figures(static_cast<std::size_t>(state.range(0)), 100000, 1);
  for (auto _ : state) {
    std::vector<double> copy = figures;
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_SortTheFigures)->Arg(60)->Arg(3600)->Arg(86400)->Unit(benchmark::kMicrosecond);

void BM_RatioOfMediansInterval(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::vector<double> old_figures = Figures(n, 100000, 1), new_figures = Figures(n, 103000, 2);
  for (auto _ : state) benchmark::DoNotOptimize(vorlent::RatioOfMediansInterval95(old_figures, new_figures));
}
BENCHMARK(BM_RatioOfMediansInterval)->Arg(60)->Arg(3600)->Arg(86400)->Unit(benchmark::kMicrosecond);

void BM_CompareFigures(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::vector<double> old_figures = Figures(n, 100000, 1), new_figures = Figures(n, 103000, 2);
  for (auto _ : state) benchmark::DoNotOptimize(vorlent::CompareFigures("m", old_figures, new_figures, 0.02));
}
BENCHMARK(BM_CompareFigures)->Arg(60)->Arg(3600)->Arg(86400)->Unit(benchmark::kMicrosecond);

}  // namespace
