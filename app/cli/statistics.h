// Small-sample statistics for speed figures: where the middle lies, how far
// the figures spread, and whether two sets of figures differ. Pure functions
// over copies of the values; nothing here reads a clock or a file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vorlent {

struct Interval {
  double low = 0;
  double high = 0;
};

// Median (mean of the middle two for an even count); 0 for no values.
double Median(std::vector<double> values);

// First and third quartile by linear interpolation between the sorted
// values at position p * (n - 1), p = 0.25 and 0.75 (the common "type 7"
// rule). Both are the one value for n = 1; 0 for no values.
struct Quartiles {
  double q1 = 0;
  double q3 = 0;
};
Quartiles QuartilesOf(std::vector<double> values);

// q3 - q1 of QuartilesOf.
double InterquartileRange(std::vector<double> values);

// Sample standard deviation (n - 1 in the divisor) over the mean; nullopt
// for fewer than two values or a mean of 0.
std::optional<double> CoefficientOfVariation(const std::vector<double>& values);

// Fewest values for which two order statistics bracket the median with at
// least 95% confidence: with 5 values even the whole range covers only
// 1 - 2/32 = 93.75%.
inline constexpr std::size_t kMedianIntervalMinCount = 6;

// The 1-based rank k of the lower bound of the 95% interval of the median of
// n values: the largest k with P(Binomial(n, 1/2) < k) <= 2.5%; the upper
// bound is rank n + 1 - k. 0 when n < kMedianIntervalMinCount.
std::size_t MedianIntervalRank(std::size_t n);

// The distribution-free 95% interval of the median from order statistics
// (sorted values at MedianIntervalRank and its mirror); nullopt when there
// are too few values.
std::optional<Interval> MedianInterval95(std::vector<double> values);

enum class PValueMethod { kAuto, kExact, kNormal };

struct MannWhitneyResult {
  double u = 0;        // U of the first sample: pairs (a, b) with a > b, ties counted 1/2
  double p = 1;        // two-sided
  bool exact = false;  // from the exact distribution rather than the normal approximation
};

// Largest combined count for which kAuto uses the exact distribution (when
// there are no ties).
inline constexpr std::size_t kMannWhitneyExactMaxCount = 60;

// The Mann-Whitney U test of `a` against `b`. kAuto: exact when there are no
// ties and at most kMannWhitneyExactMaxCount values in all, otherwise the
// normal approximation with tie correction and continuity correction. kExact
// with ties falls back to the approximation. p = 1 when either is empty.
MannWhitneyResult MannWhitney(const std::vector<double>& a, const std::vector<double>& b,
                              PValueMethod method = PValueMethod::kAuto);

// Two-sided tail probability of the standard normal distribution at |z|.
double TwoSidedNormalP(double z);

// Fewest values on each side for an interval of the ratio of medians.
inline constexpr std::size_t kRatioIntervalMinCount = 3;

// Medians of `draws` resamples of `values` (each n draws with replacement),
// from a generator seeded with `seed`. A resample's median is an order
// statistic of the drawn positions, and the k-th smallest of n uniform draws
// is Beta(k, n + 1 - k): each median is drawn in constant time after one
// sort, so the whole costs O(n log n + draws), not O(draws * n log n).
// `size` draws each resample instead of n when given (how the median would
// spread with that many figures like these). Empty for no values.
std::vector<double> BootstrapMedians(std::vector<double> values, int draws, std::uint64_t seed,
                                     std::size_t size = 0);

// 95% interval of Median(b) / Median(a) by a percentile bootstrap:
// `resamples` resampled medians of each sample (BootstrapMedians, seeded
// from `seed`), so the same figures always give the same interval. nullopt
// when either sample has fewer than kRatioIntervalMinCount values, a
// resample's median of `a` is not positive or a ratio is not finite.
// `size`: resamples of that many draws a side (see BootstrapMedians).
std::optional<Interval> RatioOfMediansInterval95(const std::vector<double>& a, const std::vector<double>& b,
                                                 std::uint64_t seed = 0x5eed, int resamples = 4000,
                                                 std::size_t size = 0);

}  // namespace vorlent
