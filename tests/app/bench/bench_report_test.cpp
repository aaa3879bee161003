#include "app/bench/bench_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorlent {
namespace {

TEST(BenchReport, MedianOfTheFigures) {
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
  summary.figures = {12, 9, 10, 11};
  summary.map_width = 20;
  summary.map_height = 15;
  summary.elapsed_ns = 4.0e9;
  EXPECT_EQ(SummaryLine(summary), "frames 40 seconds 4 median 10.5 min 9 max 12 map 20x15");
  summary.figures = {};
  summary.frames = 3;
  summary.elapsed_ns = 0.02e9;
  EXPECT_EQ(SummaryLine(summary), "frames 3 seconds 0 median 0 min 0 max 0 map 20x15");
  // The seconds are the wall time measured, not the figures counted: three
  // frames of 1.3 s each give two figures in 3.9 s.
  summary.figures = {1, 1};
  summary.elapsed_ns = 3.9e9;
  EXPECT_EQ(SummaryLine(summary), "frames 3 seconds 3.9 median 1 min 1 max 1 map 20x15");
  EXPECT_DOUBLE_EQ(nlohmann::json::parse(SummaryJson(summary))["seconds"].get<double>(), 3.9);
}

TEST(BenchReport, PhasesArePerFrameCostsAndShares) {
  PhaseCosts costs;
  costs.ns = {100, 300, 0, 1500, 100};  // 2000 ns over 10 frames
  costs.frames = 10;
  BenchSummary summary;
  summary.frames = 10;
  summary.figures = {10};
  summary.elapsed_ns = 2100;
  EXPECT_EQ(PhaseLines(summary), "") << "nothing without --phases";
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
