// A frame's traces at once (AI_Trace_Routes, tanks 3..12) against the literal
// tracer run tank by tank: every tank's grid and cell, the first failing
// tank's error, and the records after it left as they were. The avx2 and
// gfni tracers run two traces side by side on the chessboard, so each pair
// holds tanks at different distances from the target.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "ai/tracers.h"
#include "tests/ai/tracer_params.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_env.h"
#include "world/headless_platform.h"
#include "world/map_loader.h"

namespace vorlent {
namespace {

constexpr i16 kFirst = 3;
constexpr i16 kLast = 12;

// Every tank's record set to something no trace leaves, so that a record a
// trace should not touch shows whether it was.
void MarkRecordsUntouched(World& world) {
  for (int t = 1; t <= kTanks; ++t) {
    RouteRecord& route = world.RouteTable(static_cast<i16>(t));
    route.Grid.Recreate(2, 3);
    route.Grid.Set(1, 1, 77);
    route.CellX = -7;
    route.CellY = static_cast<i16>(-t);
  }
}

// The literal tracer tank by tank until one raises: its error number, or 0.
int LiteralOneByOne(World& world, const RouteTarget& target) {
  for (int t = kFirst; t <= kLast; ++t) {
    try {
      TraceRouteLiteral(world, static_cast<i16>(t), target);
    } catch (const RunError& error) {
      return error.code();
    }
  }
  return 0;
}

// AI_Trace_Routes with `tracer`: the error number it ended the program with,
// or 0.
int FrameTraces(World& world, const TracerEntry& tracer, const RouteTarget& target) {
  std::string refused;
  EXPECT_TRUE(UseTracer(tracer.name, refused)) << refused;
  testing::FakePlatform platform;
  int error = 0;
  try {
    AI_Trace_Routes(world, platform, kFirst, kLast, target);
  } catch (const ProgramEnded& ended) {
    error = ended.cause ? ended.cause->code() : -1;
  }
  UseTracer("auto", refused);
  return error;
}

void ExpectSameRecords(const World& want, const World& got) {
  for (int t = 1; t <= kTanks; ++t) {
    SCOPED_TRACE("tank " + std::to_string(t));
    const RouteRecord& a = want.RouteTable(static_cast<i16>(t));
    const RouteRecord& b = got.RouteTable(static_cast<i16>(t));
    EXPECT_EQ(a.CellX, b.CellX);
    EXPECT_EQ(a.CellY, b.CellY);
    ASSERT_EQ(a.Grid.max_col(), b.Grid.max_col());
    ASSERT_EQ(a.Grid.max_row(), b.Grid.max_row());
    for (std::size_t i = 0; i < a.Grid.cell_count(); ++i) {
      if (a.Grid.data()[i] != b.Grid.data()[i]) {
        ADD_FAILURE() << "grid differs at column " << i / a.Grid.stride() << ", row " << i % a.Grid.stride() << ": "
                      << int{a.Grid.data()[i]} << " against " << int{b.Grid.data()[i]};
        return;
      }
    }
  }
}

i16 PixelOf(int cell, std::mt19937& rng) {
  return static_cast<i16>((cell - 1) * 32 + std::uniform_int_distribution<int>(0, 31)(rng));
}

class TraceBatch : public ::testing::TestWithParam<TracerEntry> {};

// Random maps of the chessboard's sizes (15 and 16 rows) and a few others, walls scattered,
// the far edges walled or open; the ten tanks near the target, far from
// it, outside the map, on the target's cell or on one another's.
TEST_P(TraceBatch, EveryTankAsTracedAloneAndTheFirstErrorStopsTheFrame) {
  VORLENT_SKIP_UNLESS_RUNNABLE(GetParam());
  std::mt19937 rng(20270104);
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int errors = 0, ended_early = 0;
  for (int m = 0; m < 600; ++m) {
    World literal;
    const int w = m % 8 == 7 ? uniform(5, 40) : uniform(5, 31);
    const int h = m % 8 == 7 ? uniform(5, 20) : m % 3 == 2 ? 16 : 15;
    literal.MapWidth = static_cast<i16>(w);
    literal.MapHeight = static_cast<i16>(h);
    literal.Map.Recreate(w, h);
    const bool ring = uniform(0, 1) == 0;
    const double walls = uniform(0, 4) / 10.0;
    for (int c = 1; c <= w; ++c) {
      for (int r = 1; r <= h; ++r) {
        const bool edge = c == 1 || r == 1 || c == w || r == h;
        literal.Map.Set(c, r, (ring && edge) || std::bernoulli_distribution(walls)(rng) ? 3 : 0);
      }
    }
    const RouteTarget target{static_cast<i16>(uniform(1, std::min(w, 6))), static_cast<i16>(uniform(1, h))};
    for (int t = 1; t <= kTanks; ++t) {
      Tank& tank = literal.TankTable(static_cast<i16>(t));
      int col = 0, row = 0;
      switch (uniform(0, 5)) {
        case 0: col = target.Col + uniform(-2, 2), row = target.Row + uniform(-2, 2); break;
        case 1: col = target.Col, row = target.Row; break;
        case 2: col = -1, row = -1; break;
        case 3: col = uniform(1, 3) == 1 ? w : uniform(1, w), row = uniform(1, h); break;
        default: col = uniform(1, w), row = uniform(1, h); break;
      }
      tank.X = PixelOf(col, rng);
      tank.Y = PixelOf(row, rng);
    }
    MarkRecordsUntouched(literal);
    World batch = literal;
    const int want = LiteralOneByOne(literal, target);
    SCOPED_TRACE(::testing::Message() << "map " << m << ": " << w << " x " << h << ", target (" << target.Col << ", "
                                      << target.Row << ")");
    EXPECT_EQ(FrameTraces(batch, GetParam(), target), want);
    ExpectSameRecords(literal, batch);
    if (::testing::Test::HasFailure()) return;
    errors += want != 0;
    ended_early += want != 0 && literal.RouteTable(kLast).CellX == -7;
  }
  EXPECT_GT(errors, 40);       // frames that ended with error 9
  EXPECT_GT(ended_early, 20);  // with tanks left untraced
}

// The default map without its ring's far side: tanks 3 and 4 beside and near
// the target end their waves early, tank 5 outside the map lets its wave run
// onto the open far edge (error 9). Tanks 3 and 4 are traced, tank 5's grid
// is as its own trace leaves it, and tanks 6 to 12 keep their records.
TEST_P(TraceBatch, ATankThatFailsLeavesTheTanksAfterItUntouched) {
  VORLENT_SKIP_UNLESS_RUNNABLE(GetParam());
  World literal;
  HeadlessPlatform loader;
  ASSERT_TRUE(LoadMap(literal, loader, testing::SourceDir() + "/maps/death.map"));
  const int w = literal.MapWidth, h = literal.MapHeight;
  for (int r = 1; r <= h; ++r) literal.Map.Set(w, r, 0);
  for (int c = 1; c <= w; ++c) literal.Map.Set(c, h, 0);
  const RouteTarget target{2, 2};
  const auto place = [&](int t, int x, int y) {
    literal.TankTable(static_cast<i16>(t)).X = static_cast<i16>(x);
    literal.TankTable(static_cast<i16>(t)).Y = static_cast<i16>(y);
  };
  place(3, 2 * 32 + 16, 16 + 16);  // cell (3, 2), beside the target
  place(4, 3 * 32 + 16, 3 * 32 + 16);
  place(5, -16, -16);
  for (int t = 6; t <= kLast; ++t) place(t, (t - 5) * 32 + 16, 5 * 32 + 16);
  MarkRecordsUntouched(literal);
  World batch = literal;
  ASSERT_EQ(LiteralOneByOne(literal, target), 9);
  EXPECT_EQ(FrameTraces(batch, GetParam(), target), 9);
  ExpectSameRecords(literal, batch);
  EXPECT_EQ(batch.RouteTable(3).CellX, 3);
  EXPECT_EQ(batch.RouteTable(4).CellX, 4);
  EXPECT_EQ(batch.RouteTable(5).Grid.max_col(), w);
  for (int t = 6; t <= kLast; ++t) EXPECT_EQ(batch.RouteTable(static_cast<i16>(t)).CellX, -7) << "tank " << t;
}

INSTANTIATE_TEST_SUITE_P(Tracers, TraceBatch, testing::EveryTracerButTheReference(), testing::TracerTestName);

}  // namespace
}  // namespace vorlent
