/*
 * Pins down, to the pixel, when a tank collides and what a step does about it. TestTank judges a
 * tank where it stands: first against the other tanks, then against the three cells on the side it
 * faces. MoveTank sets the direction, takes the step, asks TestTank and puts the tank back on a
 * hit. X and Y are the centre of a box reaching 14 px each way, and cell n covers (n - 1) * 32 to
 * n * 32 - 1, so its centre is n * 32 - 16.
 */
#include "sim/tank_motion.h"

#include <gtest/gtest.h>

#include "tests/sim/ascii_map.h"

namespace vorlent {
namespace {

using testing::DrawMap;
using testing::OpenMap;
using testing::PlaceTank;

// Boxes are 28 px wide and every edge comparison is strict.
TEST(TestTank, OtherTankBoxes) {
  struct Case {
    const char* label;
    int ox, oy;
    bool other_alive;
    bool collides;
  };
  // The tested box ends at 100 + 14 = 114. A tank at 128 starts at 114 and merely touches; at 127
  // it starts at 113 and overlaps. Both axes must overlap, so 28 px up is clear even at 27 across.
  const Case cases[] = {
      {"28 px right", 128, 100, true, false},    {"27 px right", 127, 100, true, true},
      {"28 px left", 72, 100, true, false},      {"27 px left", 73, 100, true, true},
      {"28 px down", 100, 128, true, false},     {"27 px down", 100, 127, true, true},
      {"27 px up", 100, 73, true, true},         {"28 px up, 27 across", 127, 72, true, false},
      {"27 on both axes", 127, 127, true, true}, {"same place, other dead", 100, 100, false, false},
      {"far away", 300, 300, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World world;
    OpenMap(world, 20, 20);
    PlaceTank(world, 1, 100, 100, kRight);
    PlaceTank(world, 7, c.ox, c.oy).Alive = Bool16(c.other_alive);
    EXPECT_EQ(TestTank(world, 1), c.collides);
  }
}

TEST(TestTank, NeverCollidesWithItselfAndIgnoresItsOwnAlive) {
  World world;
  OpenMap(world, 20, 20);
  PlaceTank(world, 4, 112, 112).Alive = kFalse;  // a dead tank is tested like a live one
  // Respawning relies on this: the upkeep tests the place while the tank is still dead.
  EXPECT_FALSE(TestTank(world, 4));
  PlaceTank(world, 5, 120, 112);
  EXPECT_TRUE(TestTank(world, 4));
}

// A sum of the tank phase that leaves 16 bits makes the pair overlap.
TEST(TestTank, TankPhaseOverflowIsAHit) {
  struct Case {
    const char* label;
    int ox, oy;
    bool other_alive;
  };
  // 32760 + 14 = 32774 and -32760 - 14 = -32774 both leave 16 bits. The dead tank hits as well,
  // because its sums are formed whether or not it is alive.
  const Case cases[] = {{"live tank at x 32760", 32760, 100, true},
                        {"live tank at y -32760", 100, -32760, true},
                        {"dead tank at x 32767", 32767, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World world;
    OpenMap(world, 20, 20);
    PlaceTank(world, 1, 112, 112);
    PlaceTank(world, 2, c.ox, c.oy).Alive = Bool16(c.other_alive);
    EXPECT_TRUE(TestTank(world, 1));
  }
  World world;  // the tested tank's own box beyond 16 bits, no other tank, no cell test
  // 32754 + 14 = 32768 is one too many, while 32753 + 14 = 32767 just fits. Direction 4 keeps the
  // cell test out, which would be a hit without a map.
  PlaceTank(world, 1, 32754, 100, 4);
  EXPECT_TRUE(TestTank(world, 1));
  world.TankTable(1).X = 32753;
  EXPECT_FALSE(TestTank(world, 1));
}

// Cell (0, 0) faces a cell with index -1 in every direction.
TEST(TestTank, CornerCellZeroAlwaysCollides) {
  for (int direction = 0; direction < 4; ++direction) {
    for (int map_kind = 0; map_kind < 3; ++map_kind) {
      SCOPED_TRACE(::testing::Message() << "direction " << direction << " map " << map_kind);
      World world;
      if (map_kind == 1) OpenMap(world, 8, 8);
      if (map_kind == 2) DrawMap(world, {"...", "...", "..."});
      // A tank with spawn cell (0, 0) is put exactly here, so its respawn stays blocked on any
      // map.
      PlaceTank(world, 3, -16, -16, direction);
      EXPECT_TRUE(TestTank(world, 3));
    }
  }
}

TEST(TestTank, DirectionOutsideZeroToThreeRunsNoCellTest) {
  World world;  // no map at all
  // With no map a cell test would report a hit, so a clear result proves that none ran. Tank 8,
  // placed 6 px away below, shows that the tank test still does.
  PlaceTank(world, 3, -16, -16, 4);
  EXPECT_FALSE(TestTank(world, 3));
  world.TankTable(3).Direction = -1;
  EXPECT_FALSE(TestTank(world, 3));
  PlaceTank(world, 8, -10, -16);
  EXPECT_TRUE(TestTank(world, 3));
}

TEST(TestTank, NoMapCollidesInEveryDirection) {
  for (int direction = 0; direction < 4; ++direction) {
    World world;
    PlaceTank(world, 1, 112, 112, direction);
    EXPECT_TRUE(TestTank(world, 1)) << direction;
  }
}

// Tiles ahead: only 3..7 block, and only where the box reaches.
TEST(TestTank, TilesAhead) {
  // Rows run from top to bottom. At x 50 the right edge is 64, where column 3 begins, so the box
  // touches; at 51 it is 65 and overlaps. Upwards, y 45 gives a top edge of 31, inside row 1.
  // Diagonal cells count only if the box reaches them on both axes. A wall beside or behind the
  // tank is not looked at, even when the box overlaps it, as at y 40 under a wall.
  struct Case {
    const char* label;
    std::initializer_list<std::string_view> rows;
    int x, y, direction;
    bool collides;
  };
  // Cell (2, 2) covers x 32..63, y 32..63; its centre is (48, 48).
  const Case cases[] = {
      {"centred, walls all round", {"###", "#3#", "###"}, 48, 48, kRight, false},
      {"touching the wall ahead", {"...", "..3", "..."}, 50, 48, kRight, false},
      {"one pixel into the wall ahead", {"...", "..3", "..."}, 51, 48, kRight, true},
      {"tile 7 ahead", {"...", "..7", "..."}, 51, 48, kRight, true},
      {"tile 2 ahead", {"...", "..2", "..."}, 51, 48, kRight, false},
      {"tile 8 ahead", {"...", "..8", "..."}, 51, 48, kRight, false},
      {"diagonal below, box inside its row", {"...", "...", "..3"}, 51, 48, kRight, false},
      {"diagonal below, box in the next row", {"...", "...", "..3"}, 51, 51, kRight, true},
      {"diagonal above, box in the row above", {"..3", "...", "..."}, 51, 45, kRight, true},
      {"right: wall straight above its own cell", {".3.", "...", "..."}, 48, 40, kRight, false},
      {"up: wall straight above", {".3.", "...", "..."}, 48, 45, kUp, true},
      {"down: wall below-left", {"...", "...", "3.."}, 45, 51, kDown, true},
      {"left: wall to the left", {"...", "3..", "..."}, 45, 48, kLeft, true},
      {"left: wall to the right is behind", {"...", "..3", "..."}, 51, 48, kLeft, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World world;
    DrawMap(world, c.rows);
    PlaceTank(world, 1, c.x, c.y, c.direction);
    EXPECT_EQ(TestTank(world, 1), c.collides);
  }
}

// A cell outside the grid is a hit even when the box is nowhere near it.
TEST(TestTank, CellOutsideTheGridIsAHitWithoutReach) {
  World world;
  // Indices 0 to 4 are inside a map 4 cells wide, so row 0 and column 0 can be faced, but -1 and 5
  // cannot.
  OpenMap(world, 4, 4);
  PlaceTank(world, 1, 48, 16, kRight);  // row 1: the row above is 0, still inside
  EXPECT_FALSE(TestTank(world, 1));
  PlaceTank(world, 1, 48, -16, kRight);  // row 0: cell (3, -1) is outside
  EXPECT_TRUE(TestTank(world, 1));
  PlaceTank(world, 1, 4 * 32 - 16, 48, kRight);  // column 4: column 5 is outside
  EXPECT_TRUE(TestTank(world, 1));
}

// The stepping limits at the grid's edges on a 5 x 4 open map.
TEST(MoveTank, GridEdges) {
  struct Case {
    const char* label;
    int x, y, vx, vy;
    int end_x, end_y;
  };
  // A step is undone when the cells it would face lie outside. X 127 is in column 4 and faces
  // column 5, the last; 128 is in column 5 and would face 6. X 0 faces column 0, while -1 would
  // face -1. A tank already in an edge column or row can still step inwards, because just the side
  // it faces is tested.
  const Case cases[] = {
      {"left from 1", 1, 48, -1, 0, 0, 48},
      {"left from 0 is undone", 0, 48, -1, 0, 0, 48},
      {"up from 1", 48, 1, 0, -1, 48, 0},
      {"up from 0 is undone", 48, 0, 0, -1, 48, 0},
      {"right to 127", 126, 48, 1, 0, 127, 48},
      {"right to 128 is undone", 127, 48, 1, 0, 127, 48},
      {"down to 95", 48, 94, 0, 1, 48, 95},
      {"down to 96 is undone", 48, 95, 0, 1, 48, 95},
      {"column 5: right undone", 150, 48, 1, 0, 150, 48},
      {"column 5: left works", 150, 48, -1, 0, 149, 48},
      {"row 0: up undone", 48, -5, 0, -1, 48, -5},
      {"row 0: down works", 48, -5, 0, 1, 48, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World world;
    OpenMap(world, 5, 4);
    PlaceTank(world, 2, c.x, c.y);
    MoveTank(world, 2, static_cast<i16>(c.vx), static_cast<i16>(c.vy));
    EXPECT_EQ(world.TankTable(2).X, c.end_x);
    EXPECT_EQ(world.TankTable(2).Y, c.end_y);
  }
}

TEST(MoveTank, TurnsAndAdvancesStepPhaseEvenWhenBlocked) {
  // The direction changes before the test, so the blocked right step hits the wall although the
  // tank began facing up. A hit undoes the whole step, not one axis: (1, 1) ends at (50, 48)
  // though down was free. The phase runs 0 to 3 and wraps, and advances even for a zero step.
  struct Case {
    const char* label;
    int vx, vy;
    int start_direction, direction;
    int start_phase, phase;
    int end_x, end_y;
  };
  // The tank stands at (50, 48) with a wall just ahead on its right.
  const Case cases[] = {
      {"blocked right step", 1, 0, kUp, kRight, 3, 0, 50, 48},
      {"free left step", -1, 0, kRight, kLeft, 0, 1, 49, 48},
      {"free down step", 0, 1, kRight, kDown, 1, 2, 50, 49},
      {"both non-zero: VX decides", 1, 1, kUp, kRight, 2, 3, 50, 48},
      {"both non-zero, left", -1, -1, kDown, kLeft, 2, 3, 49, 47},
      {"zero step keeps direction", 0, 0, kUp, kUp, 3, 0, 50, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World world;
    DrawMap(world, {"...", "..3", "..."});
    Tank& t = PlaceTank(world, 5, 50, 48, c.start_direction);
    t.StepPhase = static_cast<i16>(c.start_phase);
    MoveTank(world, 5, static_cast<i16>(c.vx), static_cast<i16>(c.vy));
    EXPECT_EQ(t.Direction, c.direction);
    EXPECT_EQ(t.StepPhase, c.phase);
    EXPECT_EQ(t.X, c.end_x);
    EXPECT_EQ(t.Y, c.end_y);
  }
}

TEST(MoveTank, RaisesBadIndexBeforeAnyChangeAndOverflow) {
  World world;
  OpenMap(world, 5, 5);
  for (int bad : {0, 13, -1}) {
    try {
      MoveTank(world, static_cast<i16>(bad), 1, 0);
      ADD_FAILURE() << "no error for tank " << bad;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), ErrorNumber::IndexOutOfRange);
    }
  }
  struct Case {
    int x, y, vx, vy, phase;
  };
  // The third case does not move: the phase is raised by 1 before it wraps, so 32767 overflows.
  for (const Case& c : {Case{32767, 0, 1, 0, 0}, Case{0, -32768, 0, -1, 0}, Case{48, 48, 0, 0, 32767}}) {
    Tank& t = PlaceTank(world, 1, c.x, c.y);
    t.StepPhase = static_cast<i16>(c.phase);
    try {
      MoveTank(world, 1, static_cast<i16>(c.vx), static_cast<i16>(c.vy));
      ADD_FAILURE() << "no overflow at " << c.x << "," << c.y;
    } catch (const RunError& e) {
      EXPECT_EQ(e.number(), ErrorNumber::Overflow);
    }
  }
}

// X is written before Y is summed: an overflow of Y leaves the new X.
TEST(MoveTank, DiagonalOverflowOfYLeavesTheNewX) {
  World world;
  OpenMap(world, 5, 5);
  PlaceTank(world, 1, 40, 32767);
  EXPECT_THROW(MoveTank(world, 1, 1, 1), RunError);
  // The error leaves MoveTank before the collision test, so nothing puts X back from 41 to 40.
  EXPECT_EQ(world.TankTable(1).X, 41);
}

}  // namespace
}  // namespace vorlent
