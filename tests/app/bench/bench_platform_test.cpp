// The bench platform's stop: wall time, not the number of figures served.
#include "app/bench/bench_platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace vorlent {
namespace {

// One frame that stalls past the whole limit: a stop that counted figures
// would serve one figure and run on; the wall-time stop ends at this yield.
TEST(BenchPlatform, AFrameLongerThanTheLimitEndsTheRunAtTheNextYield) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  std::int32_t frame_count = 0;
  BenchPlatform platform(frame_count, 2, FigureFormat::kText, out, stderr);
  platform.StartTicking();
  frame_count = 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_THROW(platform.Yield(), ProgramEnded);
  EXPECT_EQ(platform.figures().size(), 1u);
  std::fclose(out);
}

TEST(BenchPlatform, YieldsBeforeTheFirstSecondServeNothing) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  std::int32_t frame_count = 5;
  BenchPlatform platform(frame_count, 2, FigureFormat::kText, out, stderr);
  platform.StartTicking();
  EXPECT_NO_THROW(platform.Yield());
  EXPECT_TRUE(platform.figures().empty());
  EXPECT_EQ(frame_count, 5);
  std::fclose(out);
}

}  // namespace
}  // namespace vorlent
