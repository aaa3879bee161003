#include "app/compare/comparison.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/compare/compare_report.h"

namespace vorlent {
namespace {

const std::vector<double> kOld = {100, 104, 98, 103, 99, 101, 102};

// kOld's spread, `count` figures long.
std::vector<double> Repeated(const std::vector<double>& figures, std::size_t count) {
  std::vector<double> out;
  while (out.size() < count) out.push_back(figures[out.size() % figures.size()]);
  return out;
}

std::vector<double> Scaled(const std::vector<double>& figures, double factor) {
  std::vector<double> scaled;
  for (const double f : figures) scaled.push_back(f * factor);
  return scaled;
}

TEST(Comparison, VerdictsOnMadeUpFigures) {
  const struct {
    const char* what;
    std::vector<double> old_figures, new_figures;
    double threshold;
    Verdict verdict;
  } cases[] = {
      {"clearly faster", kOld, Scaled(kOld, 1.2), 0.02, Verdict::kFaster},
      {"clearly slower", kOld, Scaled(kOld, 0.8), 0.02, Verdict::kSlower},
      // Seven seconds of a 6% spread cannot hold the ratio within 2% of 1.
      {"identical", kOld, kOld, 0.02, Verdict::kUnclear},
      {"overlapping noise", kOld, {101, 99, 103, 100, 104, 98, 102.5}, 0.02, Verdict::kUnclear},
      {"identical, a minute of figures", Repeated(kOld, 60), Repeated(kOld, 60), 0.02, Verdict::kSame},
      {"identical, a wider threshold", kOld, kOld, 0.05, Verdict::kSame},
      // Every NEW figure above every OLD one, but only by 1%: real, and too small to count.
      {"significant but small",
       {1000, 1001, 1002, 1003, 1004, 1005, 1006},
       {1010, 1011, 1012, 1013, 1014, 1015, 1016},
       0.02,
       Verdict::kSame},
      {"small with a lower threshold",
       {1000, 1001, 1002, 1003, 1004, 1005, 1006},
       {1010, 1011, 1012, 1013, 1014, 1015, 1016},
       0.005,
       Verdict::kFaster},
      // Twice as fast, but three against three can never reach p < 0.05.
      {"too few to tell", {100, 101, 102}, {200, 201, 202}, 0.02, Verdict::kUnclear},
      {"four a side can tell", {100, 101, 102, 103}, {200, 201, 202, 203}, 0.02, Verdict::kFaster},
      {"one figure each", {100}, {200}, 0.02, Verdict::kUnclear},
      {"no figures", {}, {200, 201, 202}, 0.02, Verdict::kUnclear},
      {"a build that ran no frames", {0, 0, 0, 0}, {200, 201, 202, 203}, 0.02, Verdict::kUnclear},
      // Figures no bench prints: the medians overflow, and nothing is concluded.
      {"figures of 1e308", kOld, std::vector<double>(8, 1e308), 0.02, Verdict::kUnclear},
  };
  for (const auto& c : cases) {
    const Comparison comparison = CompareFigures("m", c.old_figures, c.new_figures, c.threshold);
    EXPECT_EQ(comparison.verdict, c.verdict) << c.what << ": " << ComparisonLine(comparison);
  }
}

TEST(Comparison, RatioIntervalAndPOfAClearChange) {
  const Comparison faster = CompareFigures("20x15", kOld, Scaled(kOld, 1.2), 0.02);
  ASSERT_TRUE(faster.ratio && faster.ci95 && faster.test);
  EXPECT_DOUBLE_EQ(*faster.ratio, 1.2);
  EXPECT_LE(faster.ci95->low, 1.2);
  EXPECT_GE(faster.ci95->high, 1.2);
  EXPECT_GT(faster.ci95->low, 1.0);
  EXPECT_DOUBLE_EQ(faster.test->u, 49) << "every NEW figure beats every OLD one";
  EXPECT_NEAR(faster.test->p, 2.0 / 3432, 1e-12) << "2 of the C(14, 7) orders are this far out";
  const Comparison same = CompareFigures("20x15", kOld, kOld, 0.02);
  EXPECT_DOUBLE_EQ(*same.ratio, 1.0);
  EXPECT_DOUBLE_EQ(same.test->p, 1.0);
  EXPECT_LT(same.ci95->low, 1.0);
  EXPECT_GT(same.ci95->high, 1.0);
}

TEST(Comparison, SlowerBeyondNeedsSignificanceAndTheMargin) {
  const Comparison slower = CompareFigures("m", kOld, Scaled(kOld, 0.8), 0.02);
  EXPECT_TRUE(SlowerBeyond(slower, 0.10));
  EXPECT_TRUE(SlowerBeyond(slower, 0.0));
  EXPECT_FALSE(SlowerBeyond(slower, 0.25)) << "20% slower is within a 25% allowance";
  EXPECT_FALSE(SlowerBeyond(CompareFigures("m", kOld, Scaled(kOld, 1.2), 0.02), 0.0));
  EXPECT_FALSE(SlowerBeyond(CompareFigures("m", {100, 101, 102}, {50, 51, 52}, 0.02), 0.10))
      << "half the speed, but not significant with three figures a side";
  EXPECT_FALSE(SlowerBeyond(CompareFigures("m", {100}, {}, 0.02), 0.0));
  // Every NEW figure below every OLD one (p < 0.05), 1.5% slower: with a 2%
  // threshold the interval reaches below 0.98, so the verdict is unclear,
  // and --fail-slower never fails on that.
  const Comparison unclear = CompareFigures("m", {1000, 1010, 1020, 1030, 1040}, {985, 995, 1005, 1015, 1025}, 0.02);
  ASSERT_EQ(unclear.verdict, Verdict::kUnclear) << ComparisonLine(unclear);
  ASSERT_TRUE(unclear.ratio && *unclear.ratio < 1.0);
  EXPECT_FALSE(SlowerBeyond(unclear, 0.0));
}

// 21 figures spread evenly over +-10% of `centre`, repeated to `count` (a
// multiple of 21): every count has the same spread and the same median.
std::vector<double> Spread(double centre, std::size_t count) {
  std::vector<double> figures;
  for (std::size_t i = 0; i < count; ++i) figures.push_back(centre * (0.9 + 0.01 * static_cast<double>(i % 21)));
  return figures;
}

// `count` rounded up to a whole number of Spread's patterns.
std::size_t Patterns(std::size_t count) { return (count + 20) / 21 * 21; }

TEST(Comparison, UnclearNamesTheFiguresThatWouldTell) {
  const struct {
    const char* what;
    double factor;  // NEW against OLD
    Verdict told;   // what twice the figures named find
  } cases[] = {
      {"no change: same, within 2%", 1.0, Verdict::kSame},
      {"a 3% gain hidden by the spread", 1.03, Verdict::kFaster},
      {"a 3% loss hidden by the spread", 0.97, Verdict::kSlower},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Comparison unclear = CompareFigures("m", Spread(100000, 21), Spread(100000 * c.factor, 21), 0.02);
    ASSERT_EQ(unclear.verdict, Verdict::kUnclear) << ComparisonLine(unclear);
    ASSERT_GT(unclear.needed, 21u);
    EXPECT_LT(unclear.needed, 1000u);
    // The count is where the interval starts to fit: well short of it the
    // figures still cannot tell, twice of it they tell.
    if (unclear.needed >= 2 * 42) {
      const std::size_t half = unclear.needed / 2 / 21 * 21;
      const Comparison still = CompareFigures("m", Spread(100000, half), Spread(100000 * c.factor, half), 0.02);
      EXPECT_EQ(still.verdict, Verdict::kUnclear) << ComparisonLine(still);
    }
    const std::size_t twice = Patterns(2 * unclear.needed);
    const Comparison told = CompareFigures("m", Spread(100000, twice), Spread(100000 * c.factor, twice), 0.02);
    EXPECT_EQ(told.verdict, c.told) << ComparisonLine(told);
    EXPECT_EQ(told.needed, 0u) << "only an unclear verdict needs more";
  }
  // Too few for any verdict: the count a test can tell with, whether or not
  // there is an interval yet.
  EXPECT_EQ(CompareFigures("m", {100}, {200}, 0.02).needed, kVerdictMinCount);
  EXPECT_EQ(CompareFigures("m", {410719, 380000, 420000}, {398904, 430000, 390000}, 0.02).needed, kVerdictMinCount);
  // Medians 5% apart, ranks that show nothing (p = 1): more figures like
  // these would still tell.
  const Comparison ranks =
      CompareFigures("m", {100, 100, 100, 105, 200, 200, 200}, {100, 100, 100, 110, 200, 200, 200}, 0.02);
  ASSERT_EQ(ranks.verdict, Verdict::kUnclear) << ComparisonLine(ranks);
  EXPECT_LT(ranks.needed, kMaxFiguresNeeded) << ComparisonLine(ranks);
  // A ratio just inside the threshold: the interval would have to shrink to
  // a sliver to call it "same".
  const Comparison edge = CompareFigures("m", Spread(100000, 21), Spread(98300, 21), 0.02);
  ASSERT_EQ(edge.verdict, Verdict::kUnclear) << ComparisonLine(edge);
  EXPECT_GT(edge.needed, 1000u) << ComparisonLine(edge);
}

TEST(Comparison, TextAndJsonLines) {
  const Comparison faster = CompareFigures("20x15", kOld, Scaled(kOld, 1.2), 0.02);
  const std::string line = ComparisonLine(faster);
  EXPECT_EQ(line.rfind("map 20x15 old 101.0 (7 s) new 121.2 (7 s) ratio 1.200 ci95 ", 0), 0u) << line;
  EXPECT_NE(line.find(" NEW 20.0% faster p 0.000583 faster"), std::string::npos) << line;
  const nlohmann::json json = nlohmann::json::parse(ComparisonJson(faster));
  EXPECT_EQ(json["map"], "20x15");
  EXPECT_EQ(json["verdict"], "faster");
  EXPECT_DOUBLE_EQ(json["ratio"].get<double>(), 1.2);
  EXPECT_NEAR(json["change"].get<double>(), 0.2, 1e-12);
  EXPECT_EQ(json["ci95"].size(), 2u);
  EXPECT_EQ(json["old"]["figures"], 7);
  EXPECT_DOUBLE_EQ(json["new"]["median"].get<double>(), 121.2);
  EXPECT_TRUE(json["needed"].is_null());
  const Comparison few = CompareFigures("4x3", {100}, {}, 0.02);
  EXPECT_EQ(
      ComparisonLine(few),
      "map 4x3 old 100.0 (1 s) new - (0 s) ratio - ci95 - no clear change p - unclear (too few figures; about 4 a "
      "side needed)");
  const nlohmann::json none = nlohmann::json::parse(ComparisonJson(few));
  for (const char* key : {"ratio", "change", "ci95", "p", "u"}) EXPECT_TRUE(none[key].is_null()) << key;
  EXPECT_EQ(none["verdict"], "unclear");
  EXPECT_EQ(none["needed"], 4);
  const Comparison spread = CompareFigures("4x3", kOld, kOld, 0.02);
  const std::string spread_line = ComparisonLine(spread);
  EXPECT_TRUE(spread_line.ends_with(" p 1 unclear (too much spread; about " + std::to_string(spread.needed) +
                                    " figures a side needed)"))
      << spread_line;
  EXPECT_EQ(nlohmann::json::parse(ComparisonJson(spread))["needed"], spread.needed);
  Comparison capped = spread;
  capped.needed = kMaxFiguresNeeded;
  EXPECT_NE(ComparisonLine(capped).find("(too much spread; over 1000000 figures a side needed)"), std::string::npos);
}

}  // namespace
}  // namespace vorlent

namespace vorlent {
namespace {

// compare --run's paired rounds: the ratio of each round is the unit, so a
// drift between rounds widens the interval instead of narrowing it.
TEST(Comparison, PairedRounds) {
  const struct {
    const char* what;
    std::vector<double> ratios;
    Verdict verdict;
    const char* change;
  } cases[] = {
      {"3% faster in every round", {1.030, 1.031, 1.029, 1.030, 1.032}, Verdict::kFaster, "NEW 3.0% faster"},
      {"5% slower in every round", {0.950, 0.951, 0.949, 0.952, 0.950}, Verdict::kSlower, "NEW 5.0% slower"},
      {"no change, steady", {1.000, 1.001, 0.999, 1.000, 1.002}, Verdict::kSame, "no clear change"},
      // Three runs of one build pair against another: 7%, 2% and 2.4%.
      {"rounds that drift", {1.072, 1.022, 1.024}, Verdict::kUnclear, "no clear change"},
      {"two rounds", {1.03, 1.03}, Verdict::kUnclear, "no clear change"},
      {"no round with both sides", {}, Verdict::kUnclear, "no clear change"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Comparison paired = CompareRounds("m", kOld, Scaled(kOld, 1.03), c.ratios, 0.02);
    EXPECT_EQ(paired.verdict, c.verdict) << ComparisonLine(paired);
    EXPECT_EQ(ChangeWords(paired), c.change);
    EXPECT_EQ(paired.rounds, c.ratios.size());
    const nlohmann::json json = nlohmann::json::parse(ComparisonJson(paired));
    EXPECT_EQ(json["rounds"], c.ratios.size());
    EXPECT_TRUE(json["u"].is_null()) << "no U test over rounds";
    if (paired.ci95) {
      // The interval holds the geometric mean.
      EXPECT_LE(paired.ci95->low, *paired.ratio);
      EXPECT_GE(paired.ci95->high, *paired.ratio);
    }
  }
  const Comparison drift = CompareRounds("m", kOld, kOld, {1.072, 1.022, 1.024}, 0.02);
  ASSERT_TRUE(drift.ci95);
  EXPECT_LT(drift.ci95->low, 1.022);
  EXPECT_GT(drift.ci95->high, 1.072);
  EXPECT_GT(drift.needed, 3u) << "more rounds than were run";
  EXPECT_NE(ComparisonLine(drift).find(" rounds 3 p "), std::string::npos) << ComparisonLine(drift);
  EXPECT_NE(ComparisonLine(drift).find("(too much spread between rounds; about "), std::string::npos);
  const Comparison two = CompareRounds("m", kOld, kOld, {1.03, 1.03}, 0.02);
  EXPECT_TRUE(ComparisonLine(two).ends_with(" unclear (too few rounds; about 3 rounds needed)")) << ComparisonLine(two);
  const Comparison faster = CompareRounds("m", kOld, kOld, {1.030, 1.031, 1.029, 1.030, 1.032}, 0.02);
  EXPECT_NEAR(*ChangeOf(faster), 0.0304, 0.0005);
}

}  // namespace
}  // namespace vorlent
