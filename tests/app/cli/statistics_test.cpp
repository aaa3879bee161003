/*
 * Checks the statistics on samples of figures against values worked out by hand, printed tables
 * and simulation. The tests share no state, but they build on each other: Median and QuartilesOf
 * are pinned first and later serve as the yardstick for the intervals and the bootstrap. Random
 * data comes from fixed seeds, so a failure repeats. Input that is too small or has no answer is
 * part of the contract: the median and quartiles of nothing are 0, whereas the variation and the
 * intervals come back as empty optionals.
 */
#include "app/cli/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "app/cli/student_t.h"

namespace vorlent {
namespace {

TEST(Statistics, MedianAndQuartilesOfOddAndEvenCounts) {
  // Values are given unsorted on purpose. A quartile sits at position q * (n - 1) of the sorted
  // values and is interpolated between neighbours: in the last row q3 is at 2.25, a quarter of the
  // way from 10 to 20, hence 12.5.
  const struct {
    std::vector<double> values;
    double median, q1, q3;
  } cases[] = {
      {{}, 0, 0, 0},
      {{7}, 7, 7, 7},
      {{5, 1, 3, 2, 4}, 3, 2, 4},                   // positions 1 and 3 of 0..4
      {{4, 1, 3, 2}, 2.5, 1.75, 3.25},              // positions 0.75 and 2.25 of 0..3
      {{8, 7, 6, 5, 4, 3, 2, 1}, 4.5, 2.75, 6.25},  // positions 1.75 and 5.25 of 0..7
      {{10, 10, 10, 20}, 10, 10, 12.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    EXPECT_DOUBLE_EQ(Median(c.values), c.median);
    const Quartiles q = QuartilesOf(c.values);
    EXPECT_DOUBLE_EQ(q.q1, c.q1);
    EXPECT_DOUBLE_EQ(q.q3, c.q3);
    EXPECT_DOUBLE_EQ(InterquartileRange(c.values), c.q3 - c.q1);
  }
}

TEST(Statistics, CoefficientOfVariationUsesTheSampleDeviation) {
  EXPECT_DOUBLE_EQ(*CoefficientOfVariation({9, 10, 11}), 0.1);  // deviation 1 over mean 10
  // Deviations 3,1,1,1,0,0,2,4 from the mean 5: 32 / 7 under the root.
  EXPECT_NEAR(*CoefficientOfVariation({2, 4, 4, 4, 5, 5, 7, 9}), std::sqrt(32.0 / 7.0) / 5.0, 1e-12);
  // No spread is a valid answer of 0, distinct from the empty results below.
  EXPECT_DOUBLE_EQ(*CoefficientOfVariation({6, 6, 6}), 0.0);
  EXPECT_FALSE(CoefficientOfVariation({}));
  EXPECT_FALSE(CoefficientOfVariation({5})) << "one value has no spread to speak of";
  EXPECT_FALSE(CoefficientOfVariation({0, 0})) << "no mean to divide by";
}

TEST(Statistics, MedianIntervalRanksFromTheBinomialTails) {
  // k: the largest rank with P(Binomial(n, 1/2) < k) <= 2.5%.
  const struct {
    // Ranks count from 1, and k = 0 means that even the smallest value is too likely to lie above
    // the median: for n = 5 that chance is 1/32, or 3.1%.
    std::size_t n, k;
  } cases[] = {
      {0, 0},  {5, 0},  {6, 1},  // 1/64 below, 7/64 at k = 2
      {8, 1},                    // P(B <= 1) = 9/256 = 3.5%
      {9, 2},                    // P(B <= 1) = 10/512 = 2.0%, P(B <= 2) = 46/512
      {10, 2}, {20, 6}, {100, 40},
  };
  for (const auto& c : cases) EXPECT_EQ(MedianIntervalRank(c.n), c.k) << "n " << c.n;
  // 2^-5000 is below the smallest double and the middle binomial coefficients are above the
  // largest, so a plain product of the two would fail here. The normal estimate is 2500 - 1.96 *
  // sqrt(1250), about 2431.
  EXPECT_GT(MedianIntervalRank(5000), 2400u) << "large counts neither overflow nor underflow";
}

TEST(Statistics, MedianIntervalBracketsTheMedianAndNeedsSixValues) {
  EXPECT_FALSE(MedianInterval95({1, 2, 3, 4, 5}));
  // Shuffled, so that the ranks must be taken after sorting. The upper rank mirrors the lower one:
  // 10 + 1 - 2 = 9.
  const std::optional<Interval> ten = MedianInterval95({10, 1, 9, 2, 8, 3, 7, 4, 6, 5});
  ASSERT_TRUE(ten);
  EXPECT_DOUBLE_EQ(ten->low, 2);  // ranks 2 and 9
  EXPECT_DOUBLE_EQ(ten->high, 9);
  std::mt19937 random(7);
  // Starts at 6, the smallest count with an interval; there it spans the minimum to the maximum.
  for (int n = 6; n < 60; n += 5) {
    std::vector<double> values;
    for (int i = 0; i < n; ++i) values.push_back(static_cast<double>(random() % 1000));
    const std::optional<Interval> ci = MedianInterval95(values);
    ASSERT_TRUE(ci) << n;
    EXPECT_LE(ci->low, Median(values)) << n;
    EXPECT_GE(ci->high, Median(values)) << n;
    EXPECT_LT(ci->low, ci->high) << n;
  }
}

TEST(Statistics, MannWhitneyOnTheTextbookExample) {
  // Ages of five men and four women: 17 of the 20 pairs have the man older.
  const std::vector<double> men = {19, 22, 16, 29, 24}, women = {20, 11, 17, 12};
  const MannWhitneyResult exact = MannWhitney(men, women);
  EXPECT_TRUE(exact.exact);
  // U counts the pairs in which the first sample's value is larger: 3 + 4 + 2 + 4 + 4 for the men
  // in the order given.
  EXPECT_DOUBLE_EQ(exact.u, 17);
  EXPECT_NEAR(exact.p, 14.0 / 126.0, 1e-12);  // U <= 3 in 7 of the C(9, 4) = 126 orders, both tails
  const MannWhitneyResult normal = MannWhitney(men, women, PValueMethod::kNormal);
  EXPECT_FALSE(normal.exact);
  EXPECT_DOUBLE_EQ(normal.u, 17);
  // z = (|17 - 10| - 0.5) / sqrt(20 * 10 / 12)
  EXPECT_NEAR(normal.p, 0.11134688653314, 1e-9);
  const MannWhitneyResult swapped = MannWhitney(women, men);
  EXPECT_DOUBLE_EQ(swapped.u, 3) << "the two U add up to m n";
  EXPECT_DOUBLE_EQ(swapped.p, exact.p);
}

TEST(Statistics, MannWhitneySmallCases) {
  // A tied pair adds one half to U: in the "ties" rows the two 2s of a each meet the 2 of b, which
  // gives 1. Ties also rule out the exact count, even when it is asked for, so callers must read
  // the exact flag. With all values equal the variance is 0, and p has to be 1 without dividing by
  // it.
  const struct {
    const char* what;
    std::vector<double> a, b;
    PValueMethod method;
    double u, p;
    bool exact;
  } cases[] = {
      {"apart, exact", {1, 2, 3}, {4, 5, 6}, PValueMethod::kAuto, 0, 0.1, true},  // 2 of 20 orders
      {"apart, normal", {1, 2, 3}, {4, 5, 6}, PValueMethod::kNormal, 0, 0.0808555983700523, false},
      // Ranks 1, 3, 3 | 3, 5, 6: three 2s share rank 3, the variance drops by 24 / 30.
      {"ties", {1, 2, 2}, {2, 3, 4}, PValueMethod::kAuto, 1, 0.16415972847851523, false},
      {"ties asked exact", {1, 2, 2}, {2, 3, 4}, PValueMethod::kExact, 1, 0.16415972847851523, false},
      {"all equal", {5, 5}, {5, 5, 5}, PValueMethod::kAuto, 3, 1, false},
      {"one each", {1}, {2}, PValueMethod::kAuto, 0, 1, true},
      {"interleaved", {1, 3, 5}, {2, 4, 6}, PValueMethod::kAuto, 3, 0.7, true},  // U <= 3 in 7 of 20
      {"empty", {}, {1, 2}, PValueMethod::kAuto, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MannWhitneyResult r = MannWhitney(c.a, c.b, c.method);
    EXPECT_DOUBLE_EQ(r.u, c.u);
    EXPECT_NEAR(r.p, c.p, 1e-12);
    EXPECT_EQ(r.exact, c.exact);
  }
}

TEST(Statistics, ExactAndNormalPAgreeForLargerSamples) {
  std::vector<double> a, b;
  for (int i = 0; i < 20; ++i) {
    // U can be counted by hand: a[i] exceeds b[j] when 3 * (i - j) > 22, so from i - j = 8 on,
    // which makes 12 + 11 + ... + 1 = 78 pairs. A shared value would switch the exact method off.
    a.push_back(100 + 3 * i);
    b.push_back(122 + 3 * i);  // no value shared with a
  }
  const MannWhitneyResult exact = MannWhitney(a, b, PValueMethod::kExact);
  const MannWhitneyResult normal = MannWhitney(a, b, PValueMethod::kNormal);
  ASSERT_TRUE(exact.exact);
  EXPECT_DOUBLE_EQ(exact.u, 78);
  // Counted apart with c(m, n, u) = c(m - 1, n, u - n) + c(m, n - 1, u) over all C(40, 20) orders.
  EXPECT_NEAR(exact.p, 0.0006675619675571313, 1e-12);
  EXPECT_NEAR(normal.p, exact.p, 0.0005);
}

TEST(Statistics, RatioOfMediansIntervalFromAFixedSeedBootstrap) {
  const std::vector<double> old_figures = {100, 102, 98, 101, 99, 103, 97};
  std::vector<double> doubled;
  for (const double v : old_figures) doubled.push_back(2 * v);
  // The ratio is the second sample's median over the first's, so the order of the arguments
  // matters.
  const std::optional<Interval> twice = RatioOfMediansInterval95(old_figures, doubled);
  ASSERT_TRUE(twice);
  EXPECT_LE(twice->low, 2.0);
  EXPECT_GE(twice->high, 2.0);
  // The most extreme resamples give 2 * 97 / 103 = 1.88 and 2 * 103 / 97 = 2.12, both inside these
  // bounds.
  EXPECT_GT(twice->low, 1.8);
  EXPECT_LT(twice->high, 2.2);
  const std::optional<Interval> same = RatioOfMediansInterval95(old_figures, old_figures);
  ASSERT_TRUE(same);
  // Strict on both sides: if the two samples were resampled in step, each ratio would be exactly 1
  // and the interval would collapse.
  EXPECT_LT(same->low, 1.0);
  EXPECT_GT(same->high, 1.0);
  const std::optional<Interval> again = RatioOfMediansInterval95(old_figures, doubled);
  EXPECT_EQ(again->low, twice->low) << "the same figures give the same interval";
  EXPECT_EQ(again->high, twice->high);
  EXPECT_FALSE(RatioOfMediansInterval95({1, 2}, {1, 2, 3}));
  EXPECT_FALSE(RatioOfMediansInterval95({0, 0, 0}, {1, 2, 3})) << "no ratio to a median of 0";
}

// The resampled medians drawn without the draws against medians of real
// resamples: each median value must come up about as often.
TEST(Statistics, BootstrapMediansFollowRealResamples) {
  // An odd count, an even one whose medians can fall between two values, and a single value.
  for (const std::vector<double>& values :
       {std::vector<double>{5, 1, 4, 2, 3}, std::vector<double>{10, 40, 20, 30}, std::vector<double>{7}}) {
    constexpr int kDraws = 40000;
    const std::vector<double> drawn = BootstrapMedians(values, kDraws, 42);
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kDraws));
    std::mt19937_64 random(7);
    // Medians serve as map keys, which works because these whole numbers and their halves are
    // exact in a double.
    std::map<double, double> real_share, drawn_share;
    std::vector<double> resample(values.size());
    for (int i = 0; i < kDraws; ++i) {
      for (double& v : resample) v = values[random() % values.size()];
      real_share[Median(resample)] += 1.0 / kDraws;
      drawn_share[drawn[static_cast<std::size_t>(i)]] += 1.0 / kDraws;
    }
    for (const auto& [median, share] : real_share) {
      // Indexing adds a share of 0 for a median that was not drawn, so a missing value fails here
      // too. A share over 40000 draws has a standard error of at most 0.0025, well inside the
      // tolerance.
      EXPECT_NEAR(drawn_share[median], share, 0.01) << "median " << median << " of " << values.size() << " values";
    }
    // The other direction: no median may be drawn that real resampling cannot produce. Even the
    // rarest of the four-value sample, 10 or 40, has a share of 13/256, so chance does not hide it
    // from real_share.
    for (const auto& [median, share] : drawn_share) EXPECT_GT(real_share.count(median), 0u) << median;
  }
  EXPECT_EQ(BootstrapMedians({1, 2, 3}, 5, 1), BootstrapMedians({3, 1, 2}, 5, 1)) << "the order does not matter";
  EXPECT_TRUE(BootstrapMedians({}, 5, 1).empty());
}

// Resamples of more draws than values: the median narrows as it would with
// that many figures (by about the root of the count).
TEST(Statistics, BootstrapMediansOfLargerResamplesNarrow) {
  std::vector<double> values;
  for (int i = 0; i < 101; ++i) values.push_back(i);
  // The interquartile range of 4000 medians, each standing for a resample of the given size.
  const auto spread = [&](std::size_t size) {
    const std::vector<double> medians = BootstrapMedians(values, 4000, 3, size);
    return QuartilesOf(medians).q3 - QuartilesOf(medians).q1;
  };
  // Four times the draws halve the spread: sqrt(100 / 400) = 0.5.
  EXPECT_NEAR(spread(400) / spread(100), 0.5, 0.1);
  EXPECT_NEAR(spread(0) / spread(101), 1.0, 0.1) << "0: the values' own count";
}

// Against the printed tables of Student's t.
TEST(Statistics, StudentTAgainstItsTables) {
  // The tables print three decimals, which sets the tolerance. Each row is checked both ways, from
  // degrees of freedom to the critical value and from that value back to p = 0.05.
  const struct {
    double df, t95;
  } rows[] = {{1, 12.706}, {2, 4.303}, {4, 2.776}, {9, 2.262}, {30, 2.042}, {1000, 1.962}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.df);
    EXPECT_NEAR(StudentT95(row.df), row.t95, 0.001);
    EXPECT_NEAR(StudentTTwoSidedP(row.t95, row.df), 0.05, 0.0005);
  }
  EXPECT_NEAR(StudentTTwoSidedP(0, 4), 1.0, 1e-12);
  EXPECT_NEAR(StudentTTwoSidedP(-2.776, 4), 0.05, 0.0005) << "two-sided";
  EXPECT_NEAR(StudentTTwoSidedP(4.604, 4), 0.01, 0.0002);
  // An infinite t must give exactly 0, not a NaN from infinity divided by infinity.
  EXPECT_EQ(StudentTTwoSidedP(INFINITY, 3), 0.0);
}

}  // namespace
}  // namespace vorlent
