// The documented examples of route tracing, run through every tracer.
#include <gtest/gtest.h>

#include <string>

#include "ai/tracers.h"
#include "tests/ai/ascii_grid.h"
#include "tests/ai/tracer_params.h"
#include "tests/support/fake_platform.h"

namespace vorlent {
namespace {

using testing::CellCentre;
using testing::FakePlatform;
using testing::GridRows;
using testing::SetMapRows;
using testing::WithZeroBorder;

constexpr i16 kTank = 3;

// Maps and grids are drawn as rows.
// clang-format off
const std::vector<std::string> kRing5 = {
    "#####",
    "#...#",
    "#...#",
    "#...#",
    "#####",
};
// clang-format on

struct ExampleCase {
  const char* label;
  std::vector<std::string> map;
  i16 x, y;  // tank pixels
  RouteTarget target;
  int scans;
  i16 cell_x, cell_y;             // after the trace; the record starts at (7, 9)
  std::vector<std::string> grid;  // rows 1..H
};

// clang-format off
std::vector<ExampleCase> ExampleCases() {
  return {
      {"5x5 example", kRing5, 112, 112, {2, 2}, 4, 4, 4,
       {"# # # # #",
        "# 0 1 2 #",
        "# 1 2 3 #",
        "# 2 3 T #",
        "# # # # #"}},
      {"beside the target: marking only", kRing5, CellCentre(3), CellCentre(2), {2, 2}, 1, 3, 2,
       {"# # # # #",
        "# 0 T . #",
        "# . . . #",
        "# . . . #",
        "# # # # #"}},
      {"on the target: no wave", kRing5, 48, 48, {2, 2}, 129, 2, 2,
       {"# # # # #",
        "# T . . #",
        "# . . . #",
        "# . . . #",
        "# # # # #"}},
      {"at (-16,-16): cell (1, 1) on the ring", kRing5, -16, -16, {2, 2}, 129, 1, 1,
       {"T # # # #",
        "# 0 1 2 #",
        "# 1 2 3 #",
        "# 2 3 4 #",
        "# # # # #"}},
      {"tank outside the map keeps the earlier cell", kRing5, -40, 100, {2, 2}, 129, 7, 9,
       {"# # # # #",
        "# 0 1 2 #",
        "# 1 2 3 #",
        "# 2 3 4 #",
        "# # # # #"}},
      {"target on a wall", kRing5, 112, 112, {1, 3}, 129, 4, 4,
       {"# # # # #",
        "# . . . #",
        "# . . . #",
        "# . . T #",
        "# # # # #"}},
      {"target outside the map", kRing5, 112, 112, {6, 2}, 129, 4, 4,
       {"# # # # #",
        "# . . . #",
        "# . . . #",
        "# . . T #",
        "# # # # #"}},
      // (3, 4) and (4, 3) are both 3 steps away and beside the tank: the
      // trace ends at (3, 4), the lower column. (2, 5), expanded before it in
      // the same scan, has set (3, 5) and (2, 6) to 4; (5, 3) stays 254.
      {"tie: the first cell in scan order ends the trace",
       {"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"},
       CellCentre(4), CellCentre(4), {2, 2}, 4, 4, 4,
       {"# # # # # # #",
        "# 0 1 2 3 . #",
        "# 1 2 3 . . #",
        "# 2 3 T . . #",
        "# 3 4 . . . #",
        "# 4 . . . . #",
        "# # # # # # #"}},
      // Same column: (4, 3) and (4, 5) are both 3 steps away. (3, 2) and
      // (3, 6), expanded before (4, 3) in that scan, have set (4, 2) and
      // (4, 6) to 4; nothing after (4, 3) is expanded, so (5, 2) stays 254.
      {"tie in one column: the lower row ends the trace",
       {"#######", "#.....#", "#.....#", "#.#...#", "#.....#", "#.....#", "#######"},
       CellCentre(4), CellCentre(4), {2, 4}, 4, 4, 4,
       {"# # # # # # #",
        "# 2 3 4 . . #",
        "# 1 2 3 . . #",
        "# 0 # T . . #",
        "# 1 2 3 . . #",
        "# 2 3 4 . . #",
        "# # # # # # #"}},
      {"a wall tile under the tank is still its cell", {"...", ".3.", "..."}, CellCentre(2), CellCentre(2),
       {5, 5}, 129, 2, 2,
       {". . .",
        ". T .",
        ". . ."}},
  };
}
// clang-format on

class TraceExamples : public ::testing::TestWithParam<TracerEntry> {};

TEST_P(TraceExamples, GridCellAndScans) {
  for (const ExampleCase& c : ExampleCases()) {
    SCOPED_TRACE(c.label);
    World world;
    SetMapRows(world, c.map);
    world.TankTable(kTank).X = c.x;
    world.TankTable(kTank).Y = c.y;
    world.RouteTable(kTank).CellX = 7;
    world.RouteTable(kTank).CellY = 9;
    EXPECT_EQ(GetParam().trace(world, kTank, c.target), c.scans);
    const RouteRecord& route = world.RouteTable(kTank);
    EXPECT_EQ(route.CellX, c.cell_x);
    EXPECT_EQ(route.CellY, c.cell_y);
    EXPECT_EQ(GridRows(route.Grid), WithZeroBorder(c.grid));
    // Only the tank's own record is written.
    for (int t = 1; t <= kTanks; ++t) {
      if (t != kTank) {
        EXPECT_FALSE(world.RouteTable(t).Grid.exists()) << "tank " << t;
      }
    }
  }
}

// A 4 x 3 open map: in the second scan (j = 1) the cell (2, 3) in the last
// row is expanded and its third test reads row 4. The cells expanded before
// it in that scan, (1, 2) and (2, 1), have already set their neighbours.
TEST_P(TraceExamples, OpenMapEndsAtTheEdge) {
  World world;
  SetMapRows(world, {"....", "....", "...."});
  world.TankTable(kTank).X = CellCentre(4);
  world.TankTable(kTank).Y = CellCentre(3);
  try {
    GetParam().trace(world, kTank, RouteTarget{2, 2});
    FAIL() << "the trace should raise";
  } catch (const RunError& error) {
    EXPECT_EQ(error.code(), 9);
  }
  EXPECT_EQ(GridRows(world.RouteTable(kTank).Grid), WithZeroBorder({"2 1 2 .", "1 0 1 .", "2 1 . T"}));
}

TEST_P(TraceExamples, BadSizesAndIndicesRaiseIndexError) {
  struct BadCase {
    const char* label;
    i16 tank, width, height;
    bool map_present;
  };
  const BadCase cases[] = {
      {"tank 0", 0, 3, 3, true},
      {"tank 13", 13, 3, 3, true},
      {"negative width", kTank, -1, 3, true},
      {"negative height", kTank, 3, -300, true},
      {"no Map", kTank, 3, 3, false},
      {"Map smaller than the sizes", kTank, 4, 3, true},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.label);
    World world;
    if (c.map_present) SetMapRows(world, {"...", "...", "..."});
    world.MapWidth = c.width;
    world.MapHeight = c.height;
    world.TankTable(kTank).X = CellCentre(9);
    try {
      GetParam().trace(world, c.tank, RouteTarget{2, 2});
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.code(), 9);
    }
  }
}

// Map lacks column 4, but the only cell of it is the tank's, which is marked
// before Map is read: no error, and the wave runs.
TEST_P(TraceExamples, MissingMapCellUnderTheTankIsNotRead) {
  World world;
  SetMapRows(world, {"###", "#.#", "###"});
  world.MapWidth = 4;
  world.MapHeight = 1;
  world.TankTable(kTank).X = CellCentre(4);
  world.TankTable(kTank).Y = CellCentre(1);
  EXPECT_EQ(GetParam().trace(world, kTank, RouteTarget{2, 1}), 129);
  EXPECT_EQ(GridRows(world.RouteTable(kTank).Grid), WithZeroBorder({"# # # T"}));
}

// The grid of an earlier, larger trace leaves nothing behind.
TEST_P(TraceExamples, EachTraceStartsFromAFreshGrid) {
  World world;
  SetMapRows(world, {"......", "......", "......", "......"});
  world.TankTable(kTank).X = CellCentre(3);
  world.TankTable(kTank).Y = CellCentre(3);
  EXPECT_EQ(GetParam().trace(world, kTank, RouteTarget{2, 2}), 2);
  SetMapRows(world, kRing5);
  world.TankTable(kTank).X = 112;
  world.TankTable(kTank).Y = 112;
  EXPECT_EQ(GetParam().trace(world, kTank, RouteTarget{2, 2}), 4);
  EXPECT_EQ(GridRows(world.RouteTable(kTank).Grid), WithZeroBorder(ExampleCases()[0].grid));
}

INSTANTIATE_TEST_SUITE_P(Tracers, TraceExamples, testing::EveryTracer(), testing::TracerTestName);

// The handler of module mdlAI: the report, then the end of the program.
TEST(TraceErrorHandler, ReportsAndEndsTheProgram) {
  World world;
  SetMapRows(world, {"....", "....", "...."});
  world.TankTable(kTank).X = 112;
  world.TankTable(kTank).Y = 80;
  FakePlatform platform;
  try {
    AI_Trace_Route(world, platform, kTank, RouteTarget{2, 2});
    FAIL() << "the program should have ended";
  } catch (const ProgramEnded& ended) {
    ASSERT_TRUE(ended.cause.has_value()) << "ended by a run-time error";
    EXPECT_EQ(ended.cause->code(), 9);
  }
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0], "Error 9: Index out of range\r\nModule: mdlAI\r\nProc: AI_Trace_Route");
}

TEST(TraceErrorHandler, SuccessShowsNothing) {
  World world;
  SetMapRows(world, kRing5);
  world.TankTable(kTank).X = 112;
  world.TankTable(kTank).Y = 112;
  FakePlatform platform;
  AI_Trace_Route(world, platform, kTank, RouteTarget{2, 2});
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(world.RouteTable(kTank).Grid.Get(4, 3), 3);
}

TEST(TraceErrorHandler, OutOfMemoryReportNamesNumberSeven) {
  EXPECT_EQ(TraceErrorReport(RunError(ErrorNumber::OutOfMemory)),
            "Error 7: Out of memory\r\nModule: mdlAI\r\nProc: AI_Trace_Route");
}

}  // namespace
}  // namespace vorlent
