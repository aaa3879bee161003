// Every tracer against the literal one on seeded random maps: the same
// grid, cell, scan count and error, trace after trace on the same world, so
// that the marked copy of the map and the bit masks derived from it are
// reused and invalidated.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "ai/marked_map.h"
#include "ai/tracers.h"
#include "tests/ai/tracer_params.h"
#include "tests/support/case_count.h"
#include "world/geometry.h"

namespace vorlent {
namespace {

struct Outcome {
  int scans = 0;
  int error = 0;  // run-time error number, 0 for none
};

Outcome RunTrace(TraceRouteFn* trace, World& world, i16 tank, const RouteTarget& target) {
  try {
    return {trace(world, tank, target), 0};
  } catch (const RunError& e) {
    return {0, e.code()};
  }
}

class MapMaker {
 public:
  explicit MapMaker(std::uint32_t seed) : rng_(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

  // Sizes 0..300 a side, mostly small, long thin strips, heights on both
  // sides of 8, 16, 32 and 64 rows (the bit wave's word layouts), and
  // serpentine mazes whose distances pass 129.
  void RandomMap(World& world) {
    int w, h;
    switch (Uniform(0, 12)) {
      case 0: w = Uniform(1, 3), h = Uniform(60, 300); break;
      case 1: w = Uniform(60, 300), h = Uniform(1, 3); break;
      case 2: w = Uniform(0, 2), h = Uniform(0, 2); break;
      case 3: w = Uniform(30, 70), h = Uniform(30, 70); break;
      case 4: {
        static constexpr int kLaneEdges[] = {7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65};
        h = kLaneEdges[Uniform(0, 11)];
        // Up to just past the most columns a register-held wave takes.
        w = Chance(0.5) ? Uniform(1, 40) : Uniform(1, 1536 / (h + 1) + 2);
        break;
      }
      case 5: w = Uniform(1, 20), h = Uniform(65, 140); break;
      case 6:
      case 7: Serpentine(world, Uniform(5, 40), Uniform(5, 64)); return;
      default: w = Uniform(1, 24), h = Uniform(1, 24); break;
    }
    Fill(world, w, h);
  }

  // A w x h map of random walls, sometimes with a wall all round.
  void Fill(World& world, int w, int h) {
    const double walls = Uniform(0, 5) / 10.0;
    const bool border = Chance(0.5);
    world.MapWidth = static_cast<i16>(w);
    world.MapHeight = static_cast<i16>(h);
    world.Map.Recreate(w, h);
    for (int c = 1; c <= w; ++c) {
      for (int r = 1; r <= h; ++r) {
        const bool edge = c == 1 || r == 1 || c == w || r == h;
        world.Map.Set(c, r, (border && edge) || Chance(walls) ? WallTile() : OpenTile());
      }
    }
  }

  // Walls in every other column, each open at the bottom and the top by
  // turns: one corridor that winds across the whole map. Mostly closed on
  // the far edges, so that the wave runs to the limit.
  void Serpentine(World& world, int w, int h) {
    world.MapWidth = static_cast<i16>(w);
    world.MapHeight = static_cast<i16>(h);
    world.Map.Recreate(w, h);
    const bool closed = Chance(0.8);
    const int last_row = closed ? h - 1 : h;
    for (int c = 1; c <= w; ++c) {
      const bool wall = c % 2 == 0 || (closed && c == w);
      const int gap = c % 4 == 0 ? 1 : last_row;
      for (int r = 1; r <= h; ++r) {
        const bool blocked = (wall && r != gap) || r > last_row;
        world.Map.Set(c, r, blocked ? WallTile() : OpenTile());
      }
    }
  }

  // A failed load can leave Map absent or with other ranges than the sizes.
  void BreakMap(World& world) {
    switch (Uniform(0, 3)) {
      case 0: world.Map.Clear(); break;
      case 1: world.MapWidth = static_cast<i16>(world.MapWidth + Uniform(1, 3)); break;
      case 2: world.MapHeight = static_cast<i16>(world.MapHeight + Uniform(1, 3)); break;
      default: world.MapWidth = static_cast<i16>(-Uniform(1, 300)); break;
    }
  }

  // A pixel whose truncated cell is `cell` (cell 1 includes -31..-1).
  i16 PixelIn(int cell) { return static_cast<i16>((cell - 1) * 32 + (cell == 1 ? Uniform(-31, 31) : Uniform(0, 31))); }

  void PlaceTank(World& world, i16 tank) {
    const int w = std::max<int>(world.MapWidth, 1), h = std::max<int>(world.MapHeight, 1);
    Tank& t = world.TankTable(tank);
    switch (Uniform(0, 7)) {
      case 0:  // anywhere in 16 bits
        t.X = static_cast<i16>(Uniform(-32768, 32767));
        t.Y = static_cast<i16>(Uniform(-32768, 32767));
        break;
      case 1:  // just outside
        t.X = PixelIn(Chance(0.5) ? 0 : w + 1);
        t.Y = PixelIn(Uniform(0, h + 1));
        break;
      case 2:  // on an edge column
        t.X = PixelIn(Chance(0.5) ? 1 : w);
        t.Y = PixelIn(Uniform(1, h));
        break;
      case 3:  // on an edge row
        t.X = PixelIn(Uniform(1, w));
        t.Y = PixelIn(Chance(0.5) ? 1 : h);
        break;
      default:
        t.X = PixelIn(Uniform(1, w));
        t.Y = PixelIn(Uniform(1, h));
        break;
    }
  }

  RouteTarget Target(const World& world) {
    const int w = std::max<int>(world.MapWidth, 0), h = std::max<int>(world.MapHeight, 0);
    switch (Uniform(0, 8)) {
      case 0: return {static_cast<i16>(Uniform(-32768, 32767)), static_cast<i16>(Uniform(-32768, 32767))};
      case 1: return {static_cast<i16>(Uniform(-1, w + 2)), static_cast<i16>(Uniform(-1, h + 2))};
      case 2: return {2, 2};
      case 8:  // on an edge
        return Chance(0.5)
                   ? RouteTarget{static_cast<i16>(Chance(0.5) ? 1 : w), static_cast<i16>(Uniform(1, std::max(h, 1)))}
                   : RouteTarget{static_cast<i16>(Uniform(1, std::max(w, 1))), static_cast<i16>(Chance(0.5) ? 1 : h)};
      case 3: {  // on the tank's cell
        const Tank& t = world.TankTable(kTanks);
        return {static_cast<i16>(t.X / 32 + 1), static_cast<i16>(t.Y / 32 + 1)};
      }
      default: return {static_cast<i16>(Uniform(1, std::max(w, 1))), static_cast<i16>(Uniform(1, std::max(h, 1)))};
    }
  }

  std::uint8_t WallTile() { return static_cast<std::uint8_t>(Uniform(3, 7)); }
  std::uint8_t OpenTile() {
    static constexpr std::uint8_t kOpen[] = {0, 0, 0, 1, 2, 8, 200, 255};
    return kOpen[Uniform(0, 7)];
  }

 private:
  std::mt19937 rng_;
};

void ExpectSameTrace(const World& literal, const World& fast, const Outcome& a, const Outcome& b, i16 tank) {
  EXPECT_EQ(a.error, b.error);
  EXPECT_EQ(a.scans, b.scans);
  const RouteRecord& ra = literal.RouteTable(tank);
  const RouteRecord& rb = fast.RouteTable(tank);
  EXPECT_EQ(ra.CellX, rb.CellX);
  EXPECT_EQ(ra.CellY, rb.CellY);
  ASSERT_EQ(ra.Grid.exists(), rb.Grid.exists());
  if (!ra.Grid.exists()) return;
  ASSERT_EQ(ra.Grid.max_col(), rb.Grid.max_col());
  ASSERT_EQ(ra.Grid.max_row(), rb.Grid.max_row());
  for (std::size_t i = 0; i < ra.Grid.cell_count(); ++i) {
    if (ra.Grid.data()[i] != rb.Grid.data()[i]) {
      ADD_FAILURE() << "grid differs at column " << i / ra.Grid.stride() << ", row " << i % ra.Grid.stride();
      return;
    }
  }
}

// Scans that end with the tank beside one cell of the scan and another cell
// of it in column MapWidth or row MapHeight: which of the two the scan meets
// first decides between the end and the error. Read off the literal result.
struct EdgeRace {
  bool touch_first = false;  // the trace ended; the scan also held an edge cell
  bool edge_first = false;   // error 9; the scan also held a cell beside the tank
};

EdgeRace ClassifyEdgeRace(const World& world, i16 tank, const Outcome& outcome) {
  const ByteGrid& grid = world.RouteTable(tank).Grid;
  const int w = world.MapWidth, h = world.MapHeight;
  const int tc = TruncCell(world.TankTable(tank).X), tr = TruncCell(world.TankTable(tank).Y);
  if (!grid.exists() || (outcome.error != 0 && outcome.error != 9) || tc < 1 || tc > w || tr < 1 || tr > h) return {};
  // The scan that ended the trace: its value, or for an error the lowest
  // value on the far edges, which is where the first read beyond happened.
  int scan = outcome.error == 0 ? outcome.scans - 1 : kMaxScans;
  bool edge_cell = false;
  for (int c = 1; c <= w; ++c) {
    for (int r = 1; r <= h; ++r) {
      if (c != w && r != h) continue;
      const int v = grid.Get(c, r);
      if (v >= kMaxScans) continue;
      if (outcome.error != 0) scan = std::min(scan, v);
      edge_cell |= outcome.error == 0 && v == scan;
    }
  }
  bool beside = false;
  const int dc[] = {1, -1, 0, 0}, dr[] = {0, 0, 1, -1};
  for (int k = 0; k < 4; ++k) {
    const int c = tc + dc[k], r = tr + dr[k];
    beside |= c >= 1 && c <= w && r >= 1 && r <= h && grid.Get(c, r) == scan;
  }
  return {outcome.error == 0 && outcome.scans < kMaxScans && edge_cell, outcome.error == 9 && beside};
}

class TraceDifferential : public ::testing::TestWithParam<TracerEntry> {};

TEST_P(TraceDifferential, MatchesLiteralOnRandomMaps) {
  VORLENT_SKIP_UNLESS_RUNNABLE(GetParam());
  const int kMaps = testing::Cases(2500);
  MapMaker maker(20260522);
  int errors = 0, touched = 0, limit = 0, touch_first = 0, edge_first = 0, far = 0, tall = 0;
  for (int m = 0; m < kMaps; ++m) {
    World literal;
    maker.RandomMap(literal);
    const bool broken = maker.Chance(0.05);
    if (broken) maker.BreakMap(literal);
    World fast = literal;
    // Several traces on one world: other tanks, other targets, and a change
    // of one tile in between, as ProcessBullets makes.
    for (int round = 0; round < 4; ++round) {
      const i16 tank = static_cast<i16>(maker.Uniform(1, kTanks));
      maker.PlaceTank(literal, kTanks);
      maker.PlaceTank(literal, tank);
      fast.TankTable(tank) = literal.TankTable(tank);
      fast.TankTable(kTanks) = literal.TankTable(kTanks);
      const RouteTarget target = maker.Target(literal);
      if (round == 2 && literal.MapWidth > 0 && literal.MapHeight > 0 && literal.Map.exists() && !broken) {
        const int c = maker.Uniform(1, literal.MapWidth), r = maker.Uniform(1, literal.MapHeight);
        const std::uint8_t tile = literal.Map.Get(c, r) == 0 ? maker.WallTile() : 0;
        literal.Map.Set(c, r, tile);
        fast.Map.Set(c, r, tile);
      }
      const Outcome a = RunTrace(&TraceRouteLiteral, literal, tank, target);
      const Outcome b = RunTrace(GetParam().trace, fast, tank, target);
      SCOPED_TRACE(::testing::Message() << "map " << m << " round " << round << ": " << literal.MapWidth << " x "
                                        << literal.MapHeight << ", tank " << tank << " at ("
                                        << literal.TankTable(tank).X << ", " << literal.TankTable(tank).Y
                                        << "), target (" << target.Col << ", " << target.Row << ")");
      ExpectSameTrace(literal, fast, a, b, tank);
      if (::testing::Test::HasFailure()) return;
      errors += a.error != 0;
      touched += a.error == 0 && a.scans < kMaxScans;
      limit += a.error == 0 && a.scans == kMaxScans;
      tall += literal.MapHeight > 64 && a.error == 0;
      if (literal.RouteTable(tank).Grid.exists()) {
        const ByteGrid& g = literal.RouteTable(tank).Grid;
        far += std::count(g.data(), g.data() + g.cell_count(), std::uint8_t{kMaxScans}) > 0;
      }
      if (!broken) {
        const EdgeRace race = ClassifyEdgeRace(literal, tank, a);
        touch_first += race.touch_first;
        edge_first += race.edge_first;
      }
    }
  }
  // The generator must keep reaching every way a trace can end.
  EXPECT_GT(errors, kMaps / 10);
  EXPECT_GT(touched, kMaps / 10);
  EXPECT_GT(limit, kMaps / 10);
  EXPECT_GT(touch_first, kMaps / 100);
  EXPECT_GT(edge_first, kMaps / 100);
  EXPECT_GT(far, kMaps / 100);  // distance 129 written
  EXPECT_GT(tall, kMaps / 100);
}

// Traces `rounds` times on `literal`'s map, each time a tank placed anew and
// a new target (with chance `near_target` the tank then moved beside or near
// the target), with `trace` on a copy of it and the literal tracer; false
// after the first difference, which is reported. `on_round` sees each
// round's literal world, tank and outcome.
using RoundSeen = std::function<void(const World& literal, i16 tank, const Outcome& outcome)>;
bool SameTracesOnMap(MapMaker& maker, World& literal, TraceRouteFn* trace, int rounds, int map, double near_target = 0,
                     const RoundSeen& on_round = {}) {
  World fast = literal;
  for (int round = 0; round < rounds; ++round) {
    const i16 tank = static_cast<i16>(maker.Uniform(1, kTanks));
    maker.PlaceTank(literal, tank);
    const RouteTarget target = maker.Target(literal);
    if (near_target > 0 && maker.Chance(near_target)) {
      const int col = std::clamp<int>(target.Col + maker.Uniform(-2, 2), 1, literal.MapWidth);
      const int row = std::clamp<int>(target.Row + maker.Uniform(-2, 2), 1, literal.MapHeight);
      literal.TankTable(tank).X = maker.PixelIn(col);
      literal.TankTable(tank).Y = maker.PixelIn(row);
    }
    fast.TankTable(tank) = literal.TankTable(tank);
    const Outcome a = RunTrace(&TraceRouteLiteral, literal, tank, target);
    const Outcome b = RunTrace(trace, fast, tank, target);
    SCOPED_TRACE(::testing::Message() << "map " << map << " round " << round << ": " << literal.MapWidth << " x "
                                      << literal.MapHeight << ", tank at (" << literal.TankTable(tank).X << ", "
                                      << literal.TankTable(tank).Y << "), target (" << target.Col << ", " << target.Row
                                      << ")");
    ExpectSameTrace(literal, fast, a, b, tank);
    if (::testing::Test::HasFailure()) return false;
    if (on_round) on_round(literal, tank, a);
  }
  return true;
}

// Heights of 7, 15 and 31 rows make a column 8, 16 or 32 bits, which the
// AVX2 lanes step beside with byte shifts up to a register pair and the bit
// order beyond: widths from one register to the most the registers hold, so
// that columns move across halves and registers.
TEST_P(TraceDifferential, MatchesLiteralOnMapsOfWholeByteColumns) {
  VORLENT_SKIP_UNLESS_RUNNABLE(GetParam());
  struct Layout {
    int height, widest;
  };
  static constexpr Layout kLayouts[] = {{7, 191}, {15, 95}, {31, 47}};
  MapMaker maker(20261223);
  for (int m = 0; m < testing::Cases(900); ++m) {
    const Layout layout = kLayouts[m % 3];
    World literal;
    maker.Fill(literal, maker.Uniform(1, layout.widest), layout.height);
    if (!SameTracesOnMap(maker, literal, GetParam().trace, 3, m)) return;
  }
}

// The chessboard holds 15 rows with its grid row 0 and 16 rows without it,
// where board row 0 is map row 1 and its last bit row 16: every width up to
// and past its widest, tanks often near the target, so that waves end on
// rows 1 and MapHeight and on the far edges.
TEST_P(TraceDifferential, MatchesLiteralOnEveryWidthOfTheChessboard) {
  VORLENT_SKIP_UNLESS_RUNNABLE(GetParam());
  MapMaker maker(20270104);
  int m = 0;
  for (const int height : {15, 16}) {
    for (int width = 1; width <= bounds::kChessboardColumns; ++width) {  // its widest and one past
      for (int k = 0; k < 6; ++k, ++m) {
        World literal;
        maker.Fill(literal, width, height);
        if (!SameTracesOnMap(maker, literal, GetParam().trace, 3, m, 0.3)) return;
      }
    }
  }
}

// The plain wave keeps the columns of such maps in lanes, column c in word
// (c - 1) % words: every width up to the widest map of eight words, so that
// the last word holds fewer columns than the others, as many, or one lane
// more, and the first and the last word pass cells across their lanes.
TEST_P(TraceDifferential, MatchesLiteralOnEveryWidthOfLaneColumns) {
  VORLENT_SKIP_UNLESS_RUNNABLE(GetParam());
  MapMaker maker(20261224);
  int m = 0;
  for (const int height : {7, 15, 31}) {
    const int widest = 8 * 64 / (height + 1);  // grid columns 0..MapWidth in eight words
    for (int width = 1; width <= widest + 1; ++width) {
      for (int k = 0; k < 4; ++k, ++m) {
        World literal;
        maker.Fill(literal, width, height);
        if (!SameTracesOnMap(maker, literal, GetParam().trace, 3, m)) return;
      }
    }
  }
}

// Maps of 32 to 64 rows, where the column wave runs: columns of one word
// full or all but one row, thousands of columns (the wave's range far from
// column 0), mazes whose distances pass 129, far edges open or walled, and
// the tank beside the target.
TEST_P(TraceDifferential, MatchesLiteralOnMapsOfColumnWords) {
  VORLENT_SKIP_UNLESS_RUNNABLE(GetParam());
  struct Shape {
    int min_height, max_height, min_width, max_width, maps;
    bool maze;
  };
  static constexpr Shape kShapes[] = {
      {63, 64, 1, 140, 160, false},
      {32, 64, 60, 200, 60, false},
      {60, 64, 4090, 4100, 3, false},
      {32, 64, 60, 160, 30, true},
  };
  MapMaker maker(20260611);
  int tall = 0, far = 0;
  for (const Shape& shape : kShapes) {
    for (int m = 0; m < testing::Cases(shape.maps); ++m) {
      World literal;
      const int w = maker.Uniform(shape.min_width, shape.max_width);
      const int h = maker.Uniform(shape.min_height, shape.max_height);
      if (shape.maze) {
        maker.Serpentine(literal, w, h);
      } else {
        maker.Fill(literal, w, h);
      }
      const auto count = [&](const World& traced, i16 tank, const Outcome& outcome) {
        tall += h >= 63 && outcome.error == 0 && outcome.scans == kMaxScans;
        const ByteGrid& g = traced.RouteTable(tank).Grid;
        far += g.exists() && std::count(g.data(), g.data() + g.cell_count(), std::uint8_t{kMaxScans}) > 0;
      };
      if (!SameTracesOnMap(maker, literal, GetParam().trace, 2, m, 0.3, count)) return;
    }
  }
  EXPECT_GT(tall, testing::Cases(20));  // full waves over columns of 63 and 64 rows
  EXPECT_GT(far, testing::Cases(5));    // distance 129 written
}

// Maps of a million cells and more that are mostly open, whose grids are
// written as open cells and then the runs of the other bytes: scattered
// walls, the far edges walled or open, the tank near the target or not.
TEST_P(TraceDifferential, MatchesLiteralOnMostlyOpenMapsOfAMillionCells) {
  VORLENT_SKIP_UNLESS_RUNNABLE(GetParam());
  MapMaker maker(20270104);
  for (int m = 0; m < 2; ++m) {
    World literal;
    const int w = 1024 + m, h = 1024 - m;
    literal.MapWidth = static_cast<i16>(w);
    literal.MapHeight = static_cast<i16>(h);
    literal.Map.Recreate(w, h);
    for (int c = 1; c <= w; ++c) {
      for (int r = 1; r <= h; ++r) {
        const bool ring = m == 0 && (c == 1 || r == 1 || c == w || r == h);
        literal.Map.Set(c, r, ring || maker.Chance(0.003) ? 3 : 0);
      }
    }
    const MarkedMap* marked = RefreshMarkedMap(literal);
    ASSERT_TRUE(marked != nullptr && !marked->runs.empty()) << "the grids are written from runs";
    if (!SameTracesOnMap(maker, literal, GetParam().trace, testing::Cases(2), m, 0.5)) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Tracers, TraceDifferential, testing::EveryTracerButTheReference(), testing::TracerTestName);

}  // namespace
}  // namespace vorlent
