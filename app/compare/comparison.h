// One map's figures from two builds side by side: how much faster NEW runs
// than OLD, how sure that is, and the verdict.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cli/statistics.h"

namespace vorlent {

// The p-value below which a difference counts as real.
inline constexpr double kSignificance = 0.05;

enum class Verdict { kFaster, kSlower, kSame };

// "faster", "slower", "same".
const char* VerdictName(Verdict verdict);

struct Comparison {
  std::string map;
  std::size_t old_count = 0, new_count = 0;
  std::optional<double> old_median, new_median;  // each absent without figures
  std::optional<double> ratio;                   // new_median / old_median; above 1: NEW is faster
  std::optional<Interval> ci95;                  // of the ratio, with 3 figures or more on each side
  std::optional<MannWhitneyResult> test;         // U of NEW against OLD; absent without figures
  Verdict verdict = Verdict::kSame;
};

// NEW against OLD for one map. The verdict is "faster" or "slower" only when
// the U test's p < kSignificance and the ratio is at least `threshold` (a
// fraction, 0.02 for 2%) away from 1; otherwise "same".
Comparison CompareFigures(const std::string& map, const std::vector<double>& old_figures,
                          const std::vector<double>& new_figures, double threshold);

// True when NEW is significantly slower (p < kSignificance) by more than
// `fraction`: ratio < 1 - fraction.
bool SlowerBeyond(const Comparison& comparison, double fraction);

// Fewer than kRatioIntervalMinCount figures on a side: no interval of the
// ratio, and no test that could come out significant.
bool TooFewFigures(const Comparison& comparison);

}  // namespace vorlent
