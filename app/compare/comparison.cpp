#include "app/compare/comparison.h"

#include <algorithm>
#include <cmath>

#include "app/cli/student_t.h"

namespace vorlent {

namespace {

// An exact count needs no test.
bool Significant(const Comparison& c) { return c.counted || (c.test && c.test->p < kSignificance); }

std::optional<double> Finite(double value) {
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Bootstrap draws for each count tried while looking for the figures needed.
constexpr int kNeededResamples = 1000;

// The |z| whose two-sided normal tail is `p`.
double ZOfTwoSidedP(double p) {
  double low = 0, high = 40;
  for (int i = 0; i < 100; ++i) {
    const double mid = (low + high) / 2;
    (TwoSidedNormalP(mid) > p ? low : high) = mid;
  }
  return (low + high) / 2;
}

// The fewest figures a side, from `at_least` up to kMaxFiguresNeeded, for
// which `tells` holds; kMaxFiguresNeeded when even that many do not tell.
template <typename Tells>
std::size_t FewestThatTell(std::size_t at_least, const Tells& tells) {
  if (!tells(kMaxFiguresNeeded)) return kMaxFiguresNeeded;
  std::size_t low = at_least - 1, high = at_least;  // tells(low) is taken as false
  while (!tells(high)) {
    low = high;
    high = std::min(kMaxFiguresNeeded, high * 2);
  }
  while (high - low > 1) {
    const std::size_t mid = low + (high - low) / 2;
    (tells(mid) ? high : low) = mid;
  }
  return high;
}

// Figures a side for an "unclear" comparison to tell; below kVerdictMinCount
// a side, that count. A ratio beyond the threshold needs the U test to see
// it: its z grows as the root of the count, so the count grows by (z needed
// / z now)^2; where the ranks show nothing, resamples of more figures like
// these tell when their interval leaves 1 out. A ratio within it needs the
// interval to fit within 1 +- threshold: the fewest figures with which such
// resamples give that interval.
std::size_t FiguresNeeded(const Comparison& c, const std::vector<double>& old_figures,
                          const std::vector<double>& new_figures, double threshold) {
  const std::size_t have = std::min(c.old_count, c.new_count);
  const std::size_t at_least = std::max(kVerdictMinCount, have + 1);
  if (have < kVerdictMinCount || !c.ratio || !c.ci95 || !c.test) return at_least;
  const auto interval = [&](std::size_t count) {
    return RatioOfMediansInterval95(old_figures, new_figures, 0x5eed, kNeededResamples, count);
  };
  const double distance = std::fabs(*c.ratio - 1.0);
  if (distance < threshold) {
    return FewestThatTell(at_least, [&](std::size_t count) {
      const std::optional<Interval> ci = interval(count);
      return ci && ci->low >= 1.0 - threshold && ci->high <= 1.0 + threshold;
    });
  }
  const double z = ZOfTwoSidedP(c.test->p), z_needed = ZOfTwoSidedP(kSignificance);
  if (z > 0) {
    const double estimate = std::ceil(static_cast<double>(have) * (z_needed / z) * (z_needed / z));
    if (estimate < static_cast<double>(kMaxFiguresNeeded))
      return std::max(at_least, static_cast<std::size_t>(estimate));
  }
  return FewestThatTell(at_least, [&](std::size_t count) {
    const std::optional<Interval> ci = interval(count);
    return ci && (ci->low > 1.0 || ci->high < 1.0);
  });
}

// The map, and each side's count and median of its figures.
Comparison WithMedians(const std::string& map, const std::vector<double>& old_figures,
                       const std::vector<double>& new_figures) {
  Comparison c;
  c.map = map;
  c.old_count = old_figures.size();
  c.new_count = new_figures.size();
  if (!old_figures.empty()) c.old_median = Finite(Median(old_figures));
  if (!new_figures.empty()) c.new_median = Finite(Median(new_figures));
  return c;
}

Verdict VerdictOf(const Comparison& c, double threshold) {
  if (TooFewFigures(c) || !c.ratio) return Verdict::kUnclear;
  if (Significant(c) && *c.ratio >= 1.0 + threshold) return Verdict::kFaster;
  if (Significant(c) && *c.ratio <= 1.0 - threshold) return Verdict::kSlower;
  if (c.ci95 && c.ci95->low >= 1.0 - threshold && c.ci95->high <= 1.0 + threshold) return Verdict::kSame;
  return Verdict::kUnclear;
}

// The mean, standard error and count of the log ratios.
struct LogRatios {
  double mean = 0, error = 0;
  std::size_t count = 0;
};

LogRatios LogRatiosOf(const std::vector<double>& ratios) {
  LogRatios l;
  for (const double r : ratios) {
    if (!(r > 0) || !std::isfinite(r)) continue;
    l.mean += std::log(r);
    ++l.count;
  }
  if (l.count == 0) return l;
  l.mean /= static_cast<double>(l.count);
  double squares = 0;
  for (const double r : ratios)
    if (r > 0 && std::isfinite(r)) squares += (std::log(r) - l.mean) * (std::log(r) - l.mean);
  if (l.count > 1) l.error = std::sqrt(squares / static_cast<double>(l.count - 1) / static_cast<double>(l.count));
  return l;
}

// Rounds for a paired comparison to tell, with the spread of these rounds:
// the interval's half-width t(n - 1) * sd / sqrt(n) must leave 1 out (a
// ratio beyond the threshold) or fit within 1 +- threshold.
std::size_t RoundsNeeded(const LogRatios& l, double threshold) {
  const std::size_t at_least = std::max(kVerdictMinRounds, l.count + 1);
  if (l.count < 2) return at_least;
  const double sd = l.error * std::sqrt(static_cast<double>(l.count));
  const double up = std::log1p(threshold), down = std::log1p(-std::min(threshold, 0.999999));
  const bool beyond = l.mean >= up || l.mean <= down;
  const double room = beyond ? std::fabs(l.mean) : std::min(up - l.mean, l.mean - down);
  for (std::size_t n = at_least; n <= kMaxRoundsNeeded; ++n) {
    const double half = StudentT95(static_cast<double>(n - 1)) * sd / std::sqrt(static_cast<double>(n));
    if (half < room) return n;
  }
  return kMaxRoundsNeeded;
}

}  // namespace

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFaster: return "faster";
    case Verdict::kSlower: return "slower";
    case Verdict::kSame: return "same";
    case Verdict::kUnclear: break;
  }
  return "unclear";
}

Comparison CompareFigures(const std::string& map, const std::vector<double>& old_figures,
                          const std::vector<double>& new_figures, double threshold) {
  Comparison c = WithMedians(map, old_figures, new_figures);
  if (c.old_median && c.new_median) {
    c.test = MannWhitney(new_figures, old_figures);
    // No ratio to a build that ran no frames.
    if (*c.old_median > 0) c.ratio = Finite(*c.new_median / *c.old_median);
    if (c.ratio) c.ci95 = RatioOfMediansInterval95(old_figures, new_figures);
  }
  c.verdict = VerdictOf(c, threshold);
  if (c.verdict == Verdict::kUnclear) c.needed = FiguresNeeded(c, old_figures, new_figures, threshold);
  return c;
}

Comparison CompareRounds(const std::string& map, const std::vector<double>& old_figures,
                         const std::vector<double>& new_figures, const std::vector<double>& ratios, double threshold) {
  Comparison c = WithMedians(map, old_figures, new_figures);
  const LogRatios l = LogRatiosOf(ratios);
  c.paired = true;
  c.rounds = l.count;
  if (l.count > 0) c.ratio = Finite(std::exp(l.mean));
  if (l.count >= 2) {
    const double df = static_cast<double>(l.count - 1);
    const double half = StudentT95(df) * l.error;
    c.ci95 = Interval{std::exp(l.mean - half), std::exp(l.mean + half)};
    MannWhitneyResult test;  // only its p: Student's t of the log ratios
    test.p = l.error > 0 ? StudentTTwoSidedP(l.mean / l.error, df) : (l.mean != 0 ? 0.0 : 1.0);
    c.test = test;
  }
  c.verdict = VerdictOf(c, threshold);
  if (c.verdict == Verdict::kUnclear) c.needed = RoundsNeeded(l, threshold);
  return c;
}

Comparison CompareCounts(const std::string& map, double old_per_frame, double new_per_frame, double threshold) {
  Comparison c;
  c.map = map;
  c.counted = true;
  c.old_count = c.new_count = 1;
  c.old_median = old_per_frame;
  c.new_median = new_per_frame;
  if (new_per_frame > 0) c.ratio = Finite(old_per_frame / new_per_frame);
  if (!c.ratio) return c;
  if (*c.ratio >= 1.0 + threshold) {
    c.verdict = Verdict::kFaster;
  } else if (*c.ratio <= 1.0 - threshold) {
    c.verdict = Verdict::kSlower;
  } else {
    c.verdict = Verdict::kSame;
  }
  return c;
}

std::optional<double> ChangeOf(const Comparison& c) {
  if (!c.ratio) return std::nullopt;
  if (c.counted) return Finite(*c.new_median / *c.old_median - 1);
  return *c.ratio - 1;
}

bool SlowerBeyond(const Comparison& c, double fraction) {
  return c.verdict != Verdict::kUnclear && Significant(c) && c.ratio && *c.ratio < 1 - fraction;
}

bool TooFewFigures(const Comparison& c) {
  if (c.counted) return false;
  if (c.paired) return c.rounds < kVerdictMinRounds;
  return c.old_count < kVerdictMinCount || c.new_count < kVerdictMinCount;
}

}  // namespace vorlent
