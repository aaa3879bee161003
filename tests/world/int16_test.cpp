/*
 * Checks the limits of the 16-bit world: arithmetic that raises on overflow, the two ways to turn
 * a pixel into a cell, and the index checks of the tables and the grid. The tests mostly pair the
 * last accepted value with the first refused one. Failures are RunErrors, with code 6 for overflow
 * and code 9 for an index or bound out of range.
 */
#include "world/int16.h"

#include <gtest/gtest.h>

#include "world/byte_grid.h"
#include "world/geometry.h"
#include "world/world.h"

namespace vorlent {
namespace {

struct ArithCase {
  std::int32_t a, b;
  char op;
  bool overflows;
};

TEST(Int16, CheckedArithmeticTrapsExactlyAtTheLimits) {
  // Products turn at 32 times 1024: 1023 * 32 = 32736 fits and 1024 * 32 = 32768 does not, while
  // -1024 * 32 = -32768 is still in range.
  const ArithCase cases[] = {
      {32766, 1, '+', false},  {32767, 1, '+', true},  {-32768, -1, '+', true}, {-32767, -1, '+', false},
      {-32767, 1, '-', false}, {-32768, 1, '-', true}, {32767, -1, '-', true},  {0, -32768, '-', true},
      {1023, 32, '*', false},  {1024, 32, '*', true},  {-1024, 32, '*', false}, {-1025, 32, '*', true},
  };
  for (const ArithCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + c.op + std::to_string(c.b));
    auto run = [&] { return c.op == '+' ? Add16(c.a, c.b) : c.op == '-' ? Sub16(c.a, c.b) : Mul16(c.a, c.b); };
    if (!c.overflows) {
      // The expected value is formed in 32 bits, which these operands cannot overflow.
      const std::int32_t wide = c.op == '+' ? c.a + c.b : c.op == '-' ? c.a - c.b : c.a * c.b;
      EXPECT_EQ(run(), wide);
      continue;
    }
    try {
      run();
      ADD_FAILURE() << "no overflow raised";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), 6);
      EXPECT_EQ(e.description(), "Overflow");
      EXPECT_EQ(UnhandledErrorReport(e), "Run-time error 6: Overflow");
    }
  }
}

TEST(Int16, CellFormsDifferOnlyForNegativePixels) {
  for (std::int32_t p = -100; p <= 100; ++p) {
    if (p >= 0) {
      EXPECT_EQ(FloorCell(p), TruncCell(p)) << p;
    }
    // Rounding down and rounding toward zero part here: pixel -1 belongs to cell 0 by the first
    // and to cell 1 by the second.
    if (p >= -31 && p <= -1) {
      EXPECT_EQ(FloorCell(p), 0) << p;
      EXPECT_EQ(TruncCell(p), 1) << p;
    }
  }
}

TEST(WorldTables, IndexedFromOneAndRangeChecked) {
  World world;
  EXPECT_EQ(world.TankTable(1).X, 0);
  EXPECT_EQ(world.BulletTable(100).Active, 0);
  EXPECT_EQ(world.TankTable(12).Timers(3), 0);
  // The indices just outside 1 to 12, on either side.
  for (const int bad : {0, 13}) {
    try {
      world.TankTable(bad);
      ADD_FAILURE() << bad;
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), 9);
    }
  }
  EXPECT_THROW(world.BulletTable(101), RunError);
  EXPECT_THROW(world.TankTable(1).Timers(0), RunError);
}

TEST(ByteGrid, AbsentGridAndRangesRaiseTheIndexError) {
  ByteGrid grid;
  EXPECT_FALSE(grid.exists());
  EXPECT_THROW(grid.Get(0, 0), RunError);
  EXPECT_EQ(grid.Find(0, 0), nullptr);
  // The arguments are the highest indices, not counts: columns 0 to 3 and rows 0 to 2 exist, so
  // (3, 2) is the last cell.
  grid.Recreate(3, 2);
  EXPECT_EQ(grid.Get(3, 2), 0);
  EXPECT_THROW(grid.Get(4, 0), RunError);
  EXPECT_THROW(grid.Get(0, 3), RunError);
  EXPECT_THROW(grid.Get(-1, 0), RunError);
  // A nonzero mark in the last cell shows both that a refused re-creation keeps it and that a
  // successful one clears it.
  grid.Set(3, 2, 7);
  const auto before = grid.revision();
  try {
    grid.Recreate(-1, 5);
    ADD_FAILURE();
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 9);
  }
  EXPECT_EQ(grid.Get(3, 2), 7) << "a refused re-creation keeps the grid";
  grid.Recreate(3, 2);
  EXPECT_EQ(grid.Get(3, 2), 0) << "re-creation zero-fills reused storage";
  EXPECT_NE(grid.revision(), before);
}

}  // namespace
}  // namespace vorlent
