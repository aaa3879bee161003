/*
 * Feeds hand-made figures to the bench's report functions and compares the exact text and JSON
 * that come back, without running a bench. One BenchSummary goes to SummaryLine, SummaryJson and
 * PhaseLines, which must agree on the numbers. Its frames, figures and elapsed time are separate
 * inputs, so a test can set them apart from each other to show which one an output uses. The plain
 * median, minimum and maximum count every figure, while the steady statistics drop the first; a
 * statistic with too few figures is a dash in text and null in JSON.
 */
#include "app/bench/bench_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorlent {
namespace {

TEST(BenchReport, MedianOfTheFigures) {
  // Most rows are unsorted, so the function has to order them itself. An even count takes the mean
  // of the middle two: 4, 1, 3, 2 gives 2.5. No figures give 0.
  const struct {
    std::vector<std::int32_t> figures;
    double median;
  } cases[] = {
      {{}, 0}, {{7}, 7}, {{3, 1, 2}, 2}, {{4, 1, 3, 2}, 2.5}, {{10, 10, 11, 11}, 10.5}, {{5, 9}, 7},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(MedianFigure(c.figures), c.median) << ::testing::PrintToString(c.figures);
}

TEST(BenchReport, SummaryLineNamesFramesSecondsAndTheFigures) {
  BenchSummary summary;
  summary.frames = 40;
  // These add up to 42 while frames says 40: the line prints the total it is given and does not
  // sum the figures.
  summary.figures = {12, 9, 10, 11};
  summary.map_width = 20;
  summary.map_height = 15;
  summary.elapsed_ns = 4.0e9;
  // The steady seconds 9, 10, 11: quartiles 9.5 and 10.5, deviation 1 over mean 10, no interval yet.
  EXPECT_EQ(SummaryLine(summary),
            "frames 40 seconds 4 median 10.5 min 9 max 12 map 20x15 warmup 1 steadyMedian 10 iqr 1 cv 10.00% ci95 - "
            "(too few seconds after warm-up)");
  // A run that ended before its first figure. There is no second to drop, so warmup is 0, and 0.02
  // s rounds to 0 at one decimal.
  summary.figures = {};
  summary.frames = 3;
  summary.elapsed_ns = 0.02e9;
  EXPECT_EQ(SummaryLine(summary),
            "frames 3 seconds 0 median 0 min 0 max 0 map 20x15 warmup 0 steadyMedian - iqr - cv - ci95 - (too few "
            "seconds after warm-up)");
  // The seconds are the wall time measured, not the figures counted: three
  // frames of 1.3 s each give two figures in 3.9 s.
  summary.figures = {1, 1};
  summary.elapsed_ns = 3.9e9;
  const std::string line = SummaryLine(summary);
  EXPECT_EQ(line.substr(0, line.find(" warmup")), "frames 3 seconds 3.9 median 1 min 1 max 1 map 20x15");
  EXPECT_DOUBLE_EQ(nlohmann::json::parse(SummaryJson(summary))["seconds"].get<double>(), 3.9);
}

TEST(BenchReport, TheFirstSecondIsWarmUpAndTheRestHaveASpread) {
  const struct {
    std::vector<std::int32_t> figures;
    const char* words;  // the summary line after "map 1x1 "
  } cases[] = {
      {{50}, "warmup 1 steadyMedian - iqr - cv - ci95 - (too few seconds after warm-up)"},
      {{50, 100, 104}, "warmup 1 steadyMedian 102 iqr - cv - ci95 - (too few seconds after warm-up)"},
      // Seven steady seconds 100..106: quartiles 101.5 and 104.5, ranks 1 and 7 bound the median.
      {{1, 103, 100, 106, 101, 105, 102, 104}, "warmup 1 steadyMedian 103 iqr 3 cv 2.10% ci95 100 106"},
      {{9, 10, 10, 11, 12, 13, 13, 14, 15, 16, 40},
       "warmup 1 steadyMedian 13 iqr 3.5 cv 57.61% ci95 10 16"},  // ranks 2 and 9 of ten
  };
  for (const auto& c : cases) {
    BenchSummary summary;
    summary.figures = c.figures;
    summary.map_width = summary.map_height = 1;
    const std::string line = SummaryLine(summary);
    EXPECT_EQ(line.substr(line.find("map 1x1 ") + 8), c.words) << line;
  }
}

TEST(BenchReport, JsonAddsTheSteadyStatisticsAndNullWhereTooFew) {
  BenchSummary summary;
  summary.figures = {1, 103, 100, 106, 101, 105, 102, 104};
  summary.elapsed_ns = 8.0e9;  // "seconds" is the wall time measured
  nlohmann::json json = nlohmann::json::parse(SummaryJson(summary));
  // All eight figures count here: the middle two are 102 and 103. Without the warm-up figure 1,
  // the middle of seven is 103.
  EXPECT_EQ(json["median"], 102.5) << "the existing members keep counting every second";
  EXPECT_EQ(json["min"], 1);
  EXPECT_EQ(json["seconds"], 8);
  EXPECT_EQ(json["warmup"], 1);
  EXPECT_EQ(json["steadyMedian"], 103);
  EXPECT_EQ(json["iqr"], 3);
  // The squared distances from the mean 103 add up to 28; divided by 6, one less than the count,
  // their root is 2.1602. JSON gives the fraction, text the percentage.
  EXPECT_NEAR(json["cv"].get<double>(), 2.160246899 / 103, 1e-9);
  EXPECT_EQ(json["ci95"], nlohmann::json({100, 106}));
  summary.figures = {5, 6};
  json = nlohmann::json::parse(SummaryJson(summary));
  EXPECT_EQ(json["steadyMedian"], 6);
  for (const char* key : {"iqr", "cv", "ci95"}) EXPECT_TRUE(json[key].is_null()) << key;
}

TEST(BenchReport, PhasesArePerFrameCostsAndShares) {
  PhaseCosts costs;
  // In the order keys, upkeep, bullets, routes, yield. Routes: 1500 / 10 frames is 150 ns, and
  // 1500 / 2000 is 75%.
  costs.ns = {100, 300, 0, 1500, 100};  // 2000 ns over 10 frames
  costs.frames = 10;
  BenchSummary summary;
  summary.frames = 10;
  summary.figures = {10};
  summary.elapsed_ns = 2100;
  EXPECT_EQ(PhaseLines(summary), "") << "nothing without --phases";
  // The summary holds only the address, so costs must outlive each use of it.
  summary.phases = &costs;
  EXPECT_EQ(PhaseLines(summary),
            "phase keys 10.0 ns 5.0%\n"
            "phase upkeep 30.0 ns 15.0%\n"
            "phase bullets 0.0 ns 0.0%\n"
            "phase routes 150.0 ns 75.0%\n"
            "phase yield 10.0 ns 5.0%\n"
            "phases total 200.0 ns measured 210.0 ns\n");
  const nlohmann::json json = nlohmann::json::parse(SummaryJson(summary));
  EXPECT_DOUBLE_EQ(json["phases"]["routes"]["ns"].get<double>(), 150.0);
  EXPECT_DOUBLE_EQ(json["phases"]["routes"]["share"].get<double>(), 0.75);
  EXPECT_DOUBLE_EQ(json["phases"]["total"]["ns"].get<double>(), 200.0);
  EXPECT_DOUBLE_EQ(json["frameNs"].get<double>(), 210.0);
  summary.phases = nullptr;
  EXPECT_FALSE(nlohmann::json::parse(SummaryJson(summary)).contains("phases"));
}

}  // namespace
}  // namespace vorlent
