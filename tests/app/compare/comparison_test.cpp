#include "app/compare/comparison.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/compare/compare_report.h"

namespace vorlent {
namespace {

const std::vector<double> kOld = {100, 104, 98, 103, 99, 101, 102};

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
      {"identical", kOld, kOld, 0.02, Verdict::kSame},
      {"overlapping noise", kOld, {101, 99, 103, 100, 104, 98, 102.5}, 0.02, Verdict::kSame},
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
      {"too few to tell", {100, 101, 102}, {200, 201, 202}, 0.02, Verdict::kSame},
      {"one figure each", {100}, {200}, 0.02, Verdict::kSame},
      {"no figures", {}, {200, 201, 202}, 0.02, Verdict::kSame},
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
}

TEST(Comparison, TextAndJsonLines) {
  const Comparison faster = CompareFigures("20x15", kOld, Scaled(kOld, 1.2), 0.02);
  const std::string line = ComparisonLine(faster);
  EXPECT_EQ(line.rfind("map 20x15 old 101.0 (7 s) new 121.2 (7 s) ratio 1.200 ci95 ", 0), 0u) << line;
  EXPECT_NE(line.find(" p 0.000583 faster"), std::string::npos) << line;
  const nlohmann::json json = nlohmann::json::parse(ComparisonJson(faster));
  EXPECT_EQ(json["map"], "20x15");
  EXPECT_EQ(json["verdict"], "faster");
  EXPECT_DOUBLE_EQ(json["ratio"].get<double>(), 1.2);
  EXPECT_EQ(json["ci95"].size(), 2u);
  EXPECT_EQ(json["old"]["figures"], 7);
  EXPECT_DOUBLE_EQ(json["new"]["median"].get<double>(), 121.2);
  const Comparison few = CompareFigures("4x3", {100}, {}, 0.02);
  EXPECT_EQ(ComparisonLine(few), "map 4x3 old 100.0 (1 s) new - (0 s) ratio - ci95 - p - same (too few figures)");
  const nlohmann::json none = nlohmann::json::parse(ComparisonJson(few));
  for (const char* key : {"ratio", "ci95", "p", "u"}) EXPECT_TRUE(none[key].is_null()) << key;
  EXPECT_EQ(none["verdict"], "same");
}

}  // namespace
}  // namespace vorlent
