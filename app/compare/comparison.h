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
// Fewest figures a side with which the U test can reach p < kSignificance
// at all: 3 against 3 can do no better than p = 0.1.
inline constexpr std::size_t kVerdictMinCount = 4;
// Most figures a side that "unclear" names as needed; more reads "over".
inline constexpr std::size_t kMaxFiguresNeeded = 1000000;

enum class Verdict { kFaster, kSlower, kSame, kUnclear };

// "faster", "slower", "same", "unclear".
const char* VerdictName(Verdict verdict);

struct Comparison {
  std::string map;
  std::size_t old_count = 0, new_count = 0;
  std::optional<double> old_median, new_median;  // each absent without figures
  std::optional<double> ratio;                   // new_median / old_median; above 1: NEW is faster
  std::optional<Interval> ci95;                  // of the ratio, with 3 figures or more on each side
  std::optional<MannWhitneyResult> test;         // U of NEW against OLD; absent without figures
  Verdict verdict = Verdict::kUnclear;
  std::size_t needed = 0;  // with "unclear": figures a side (rounds when paired) that would likely tell
  bool paired = false;     // the ratio comes from paired rounds, not from the pooled figures
  bool counted = false;    // of instruction counts: the medians are instructions per frame, the ratio exact
  std::size_t rounds = 0;  // paired: the rounds it comes from
  // Of a count where both sides counted the frame's phases: one count's
  // comparison per FramePhase, named by the phase.
  std::vector<Comparison> phases;
};

// Fewest paired rounds for a verdict: the interval of the mean of two
// log ratios is 12.7 standard errors wide on each side.
inline constexpr std::size_t kVerdictMinRounds = 3;
// Most rounds that "unclear" names as needed; more reads "over".
inline constexpr std::size_t kMaxRoundsNeeded = 1000;

// NEW against OLD for one map, with kVerdictMinCount figures or more a side:
// "faster" or "slower" when the U test's p < kSignificance and the ratio is
// at least `threshold` (a fraction, 0.02 for 2%) away from 1; "same" when
// the whole 95% interval of the ratio lies within 1 +- threshold. Anything
// else is "unclear", with about the figures a side that would tell: for a
// ratio beyond the threshold, what the U test would need to see it; within
// it, what resamples of more figures of the same spread need to fit the
// interval. A median or a ratio that is not finite is dropped (unclear).
Comparison CompareFigures(const std::string& map, const std::vector<double>& old_figures,
                          const std::vector<double>& new_figures, double threshold);

// NEW against OLD from paired rounds: `ratios` holds NEW's steady median
// over OLD's for each round in which both sides ran (the figures of each side
// give only the medians printed beside). The ratio is their geometric mean,
// its 95% interval and p are Student's t over the rounds' log ratios, so
// that a drift between rounds widens the interval. The verdict is as for
// CompareFigures, from kVerdictMinRounds rounds on; "unclear" counts the
// rounds that would likely tell.
Comparison CompareRounds(const std::string& map, const std::vector<double>& old_figures,
                         const std::vector<double>& new_figures, const std::vector<double>& ratios, double threshold);

// NEW against OLD from their instructions per frame: the ratio OLD/NEW
// (above 1: NEW runs fewer), exact, with no interval or test; "faster" or
// "slower" when it is at least `threshold` away from 1, "same" otherwise.
Comparison CompareCounts(const std::string& map, double old_per_frame, double new_per_frame, double threshold);

// The change NEW brings in what was measured: of frames per second, ratio - 1
// (above 0: NEW is faster); of a count, NEW's instructions over OLD's - 1
// (below 0: NEW runs fewer). Absent without a ratio.
std::optional<double> ChangeOf(const Comparison& comparison);

// True when the verdict is "slower" or "same" and NEW is significantly slower
// (p < kSignificance) by more than `fraction`: ratio < 1 - fraction. Never
// for "unclear".
bool SlowerBeyond(const Comparison& comparison, double fraction);

// Fewer than kVerdictMinCount figures on a side (kVerdictMinRounds rounds
// when paired): no test that could come out significant.
bool TooFewFigures(const Comparison& comparison);

}  // namespace vorlent
