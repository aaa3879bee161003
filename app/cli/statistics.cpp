#include "app/cli/statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace vorlent {

namespace {

// The sorted values at fractional position p * (n - 1), interpolated.
double SortedQuantile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const double position = p * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(position));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double fraction = position - static_cast<double>(below);
  return sorted[below] + fraction * (sorted[above] - sorted[below]);
}

double SortedMedian(const std::vector<double>& sorted) {
  if (sorted.empty()) return 0;
  const std::size_t mid = sorted.size() / 2;
  if (sorted.size() % 2 == 1) return sorted[mid];
  return (sorted[mid - 1] + sorted[mid]) / 2.0;
}

// Both samples in one sorted list, each value with its (mid-)rank.
struct Ranked {
  double rank_sum_a = 0;
  double tie_sum = 0;  // sum of t^3 - t over groups of t equal values
};

Ranked RankBoth(const std::vector<double>& a, const std::vector<double>& b) {
  struct Entry {
    double value;
    bool from_a;
  };
  std::vector<Entry> all;
  all.reserve(a.size() + b.size());
  for (const double v : a) all.push_back({v, true});
  for (const double v : b) all.push_back({v, false});
  std::sort(all.begin(), all.end(), [](const Entry& x, const Entry& y) { return x.value < y.value; });
  Ranked ranked;
  for (std::size_t first = 0; first < all.size();) {
    std::size_t last = first;
    while (last + 1 < all.size() && all[last + 1].value == all[first].value) ++last;
    const double t = static_cast<double>(last - first + 1);
    const double mid_rank = (static_cast<double>(first + 1) + static_cast<double>(last + 1)) / 2.0;
    for (std::size_t i = first; i <= last; ++i) {
      if (all[i].from_a) ranked.rank_sum_a += mid_rank;
    }
    ranked.tie_sum += t * t * t - t;
    first = last + 1;
  }
  return ranked;
}

// Two-sided p of U for samples of m and n distinct values: the share of the
// C(m+n, m) equally likely rank sets whose U lies as far out as `u` or
// further, on the nearer tail, doubled.
double ExactP(double u, std::size_t m, std::size_t n) {
  const std::size_t max_u = m * n;
  // ways[j][s]: ways to pick j of the ranks seen so far with U-part s, where
  // picking rank r (1-based) among j already picked adds r - j to U.
  std::vector<std::vector<double>> ways(m + 1, std::vector<double>(max_u + 1, 0.0));
  ways[0][0] = 1;
  for (std::size_t r = 1; r <= m + n; ++r) {
    for (std::size_t j = std::min(m, r); j >= 1; --j) {
      // The j-th pick at rank r has r - j values of the other sample below it.
      if (r < j || r - j > n) continue;
      const std::size_t add = r - j;
      for (std::size_t s = max_u; s + 1 > add; --s) ways[j][s] += ways[j - 1][s - add];
    }
  }
  const std::vector<double>& counts = ways[m];
  const double total = std::accumulate(counts.begin(), counts.end(), 0.0);
  const std::size_t at = static_cast<std::size_t>(std::llround(u));
  double lower = 0, upper = 0;
  for (std::size_t s = 0; s <= max_u; ++s) {
    if (s <= at) lower += counts[s];
    if (s >= at) upper += counts[s];
  }
  return std::min(1.0, 2.0 * std::min(lower, upper) / total);
}

double NormalP(double u, std::size_t m, std::size_t n, double tie_sum) {
  const double mm = static_cast<double>(m), nn = static_cast<double>(n), total = mm + nn;
  const double variance = mm * nn / 12.0 * ((total + 1.0) - tie_sum / (total * (total - 1.0)));
  if (!(variance > 0)) return 1.0;  // every value the same: nothing tells the samples apart
  const double distance = std::max(0.0, std::fabs(u - mm * nn / 2.0) - 0.5);
  return std::min(1.0, TwoSidedNormalP(distance / std::sqrt(variance)));
}

// A draw from Beta(a, b) as X / (X + Y) of two gamma variates.
double BetaDraw(double a, double b, std::mt19937_64& random) {
  const double x = std::gamma_distribution<double>(a, 1.0)(random);
  const double y = std::gamma_distribution<double>(b, 1.0)(random);
  return x + y > 0 ? x / (x + y) : 0.5;
}

// The position floor(n * u) that a uniform draw u in [0, 1) picks.
std::size_t PositionOf(double u, std::size_t n) {
  const double position = std::floor(u * static_cast<double>(n));
  if (!(position > 0)) return 0;
  return std::min(n - 1, static_cast<std::size_t>(position));
}

}  // namespace

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return SortedMedian(values);
}

Quartiles QuartilesOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {SortedQuantile(values, 0.25), SortedQuantile(values, 0.75)};
}

double InterquartileRange(std::vector<double> values) {
  const Quartiles q = QuartilesOf(std::move(values));
  return q.q3 - q.q1;
}

std::optional<double> CoefficientOfVariation(const std::vector<double>& values) {
  if (values.size() < 2) return std::nullopt;
  const double n = static_cast<double>(values.size());
  const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
  if (mean == 0) return std::nullopt;
  double squares = 0;
  for (const double v : values) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / (n - 1.0)) / std::fabs(mean);
}

std::size_t MedianIntervalRank(std::size_t n) {
  if (n < kMedianIntervalMinCount) return 0;
  // P(Binomial(n, 1/2) = i) in logs, so that n in the thousands neither
  // overflows C(n, i) nor underflows 2^-n.
  const double nn = static_cast<double>(n);
  double below = 0;  // P(B < i)
  for (std::size_t i = 0; i < n; ++i) {
    const double ii = static_cast<double>(i);
    below += std::exp(std::lgamma(nn + 1) - std::lgamma(ii + 1) - std::lgamma(nn - ii + 1) - nn * std::log(2.0));
    if (below > 0.025 + 1e-12) return i;  // P(B < i) <= 2.5% but P(B < i + 1) is not
  }
  return 0;  // not reached: P(B < n/2) is near 1/2
}

std::optional<Interval> MedianInterval95(std::vector<double> values) {
  const std::size_t k = MedianIntervalRank(values.size());
  if (k == 0) return std::nullopt;
  std::sort(values.begin(), values.end());
  return Interval{values[k - 1], values[values.size() - k]};
}

double TwoSidedNormalP(double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

MannWhitneyResult MannWhitney(const std::vector<double>& a, const std::vector<double>& b, PValueMethod method) {
  MannWhitneyResult result;
  if (a.empty() || b.empty()) return result;
  const Ranked ranked = RankBoth(a, b);
  const std::size_t m = a.size(), n = b.size();
  result.u = ranked.rank_sum_a - static_cast<double>(m) * static_cast<double>(m + 1) / 2.0;
  const bool ties = ranked.tie_sum > 0;
  const bool exact = !ties && (method == PValueMethod::kExact ||
                               (method == PValueMethod::kAuto && m + n <= kMannWhitneyExactMaxCount));
  result.exact = exact;
  result.p = exact ? ExactP(result.u, m, n) : NormalP(result.u, m, n, ranked.tie_sum);
  return result;
}

std::vector<double> BootstrapMedians(std::vector<double> values, int draws, std::uint64_t seed, std::size_t size) {
  std::vector<double> medians;
  if (values.empty() || draws < 1) return medians;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const std::size_t m = size > 0 ? size : n;  // draws in a resample
  const double nn = static_cast<double>(m);
  // The median is the k-th smallest of the m drawn values (odd m), or the
  // mean of the k-th and the next (even m).
  const std::size_t k = (m + 1) / 2;
  const double kk = static_cast<double>(k);
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  medians.reserve(static_cast<std::size_t>(draws));
  for (int i = 0; i < draws; ++i) {
    const double u = BetaDraw(kk, nn + 1 - kk, random);
    if (m % 2 == 1) {
      medians.push_back(values[PositionOf(u, n)]);
      continue;
    }
    // The next of the m - k draws above u: u plus the smallest of m - k
    // uniform draws on (u, 1), whose share of 1 - u is 1 - V^(1 / (m - k)).
    const double v = 1.0 - uniform(random);  // in (0, 1]
    const double next = u + (1 - u) * (1 - std::pow(v, 1.0 / (nn - kk)));
    medians.push_back((values[PositionOf(u, n)] + values[PositionOf(next, n)]) / 2.0);
  }
  return medians;
}

std::optional<Interval> RatioOfMediansInterval95(const std::vector<double>& a, const std::vector<double>& b,
                                                 std::uint64_t seed, int resamples, std::size_t size) {
  if (a.size() < kRatioIntervalMinCount || b.size() < kRatioIntervalMinCount || resamples < 1) return std::nullopt;
  // Two streams from one seed: the two samples' draws stay apart.
  const std::vector<double> old_medians = BootstrapMedians(a, resamples, seed, size);
  const std::vector<double> new_medians = BootstrapMedians(b, resamples, seed ^ 0x9e3779b97f4a7c15ull, size);
  std::vector<double> ratios;
  ratios.reserve(static_cast<std::size_t>(resamples));
  for (std::size_t i = 0; i < old_medians.size(); ++i) {
    if (!(old_medians[i] > 0)) return std::nullopt;
    const double ratio = new_medians[i] / old_medians[i];
    if (!std::isfinite(ratio)) return std::nullopt;
    ratios.push_back(ratio);
  }
  std::sort(ratios.begin(), ratios.end());
  return Interval{SortedQuantile(ratios, 0.025), SortedQuantile(ratios, 0.975)};
}

}  // namespace vorlent
