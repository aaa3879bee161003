// The tank collision test as it was first written, one early exit per
// test: the reference that the faster TestTank must match, and the baseline
// of its benchmark. Its cell tests are derived from the box-edge rule, not
// copied from TestTank's table, so that a wrong entry there shows.
#pragma once

#include <array>
#include <cstdint>

#include "world/geometry.h"
#include "world/world.h"

namespace vorlent::testing {

namespace reference_tank {

constexpr std::int32_t kHalfBox = 14;

// A 16-bit value of a collision test that may not fit: TestTank never
// raises, so each sum carries its own fault flag instead of throwing.
struct Checked {
  std::int32_t v;
  bool fault;
};
constexpr Checked Sum(std::int32_t a, std::int32_t b) { return {a + b, !Fits16(a + b)}; }
constexpr Checked Product(std::int32_t a, std::int32_t b) { return {a * b, !Fits16(a * b)}; }

// X - 14, X + 14, Y - 14 and Y + 14 of a tank all fit 16 bits.
constexpr bool BoxFits(const Tank& t) {
  return t.X >= kInt16Min + kHalfBox && t.X <= kInt16Max - kHalfBox && t.Y >= kInt16Min + kHalfBox &&
         t.Y <= kInt16Max - kHalfBox;
}

// Strict overlap of two 28-pixel boxes: centres less than 28 apart on both axes.
constexpr bool BoxesOverlap(const Tank& a, const Tank& b) {
  const std::int32_t dx = a.X - b.X, dy = a.Y - b.Y;
  return dx < 2 * kHalfBox && dx > -2 * kHalfBox && dy < 2 * kHalfBox && dy > -2 * kHalfBox;
}

// The four reach conditions of the tank's box across its cell's boundaries.
enum Reach : std::uint8_t { kNone, kNextCol, kPrevCol, kNextRow, kPrevRow };

inline Checked ReachHolds(Reach reach, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
  Checked edge{}, line{};
  switch (reach) {
    case kNone: return {1, false};
    case kNextCol: edge = Sum(x, kHalfBox), line = Product(cx, kTilePixels); break;
    case kPrevCol: edge = Sum(x, -kHalfBox), line = Product(cx - 1, kTilePixels); break;
    case kNextRow: edge = Sum(y, kHalfBox), line = Product(cy, kTilePixels); break;
    case kPrevRow: edge = Sum(y, -kHalfBox), line = Product(cy - 1, kTilePixels); break;
  }
  const bool holds = (reach == kNextCol || reach == kNextRow) ? edge.v > line.v : edge.v < line.v;
  return {holds ? 1 : 0, edge.fault || line.fault};
}

// One cell test: the cell at (cx + dc, cy + dr) with its reach conditions.
struct CellTest {
  std::int8_t dc, dr;
  Reach first, second;
};

// The box-edge rule, from which the cell tests follow rather than being
// listed: a cell beside the tank's own counts only when the box crosses
// every cell line between the two, so each step of the offset along an
// axis needs the reach condition across that axis's line.
constexpr Reach ReachAcross(bool column, int step) {
  if (step == 0) return kNone;
  if (column) return step > 0 ? kNextCol : kPrevCol;
  return step > 0 ? kNextRow : kPrevRow;
}

// Facing `direction`, the tank looks at the line of three cells just ahead
// of its own: the one on the side of the higher index first, then straight
// ahead, then the lower. The crossing ahead is tested before the side one.
constexpr std::array<CellTest, 3> CellsAhead(int direction) {
  const int ahead_c = direction == kRight ? 1 : direction == kLeft ? -1 : 0;
  const int ahead_r = direction == kDown ? 1 : direction == kUp ? -1 : 0;
  const bool along_columns = ahead_c != 0;
  std::array<CellTest, 3> cells{};
  int n = 0;
  for (const int side : {1, 0, -1}) {
    const int dc = along_columns ? ahead_c : side;
    const int dr = along_columns ? side : ahead_r;
    cells[n++] = {static_cast<std::int8_t>(dc), static_cast<std::int8_t>(dr),
                  along_columns ? ReachAcross(true, dc) : ReachAcross(false, dr),
                  along_columns ? ReachAcross(false, dr) : ReachAcross(true, dc)};
  }
  return cells;
}

// Worked out at compile time, so the reference's run cost is that of a
// written-out table.
constexpr std::array<std::array<CellTest, 3>, 4> kCellTests{CellsAhead(kRight), CellsAhead(kDown), CellsAhead(kUp),
                                                            CellsAhead(kLeft)};

// Every part is computed; a cell outside the grid (or no grid) is a hit
// whether or not the box reaches toward it.
inline bool CellTestHit(const ByteGrid& map, const CellTest& test, std::int32_t x, std::int32_t y, std::int32_t cx,
                        std::int32_t cy) {
  const std::uint8_t* tile = map.Find(cx + test.dc, cy + test.dr);
  const Checked a = ReachHolds(test.first, x, y, cx, cy);
  const Checked b = ReachHolds(test.second, x, y, cx, cy);
  if (tile == nullptr || a.fault || b.fault) return true;
  return IsBlockingTile(*tile) && a.v != 0 && b.v != 0;
}

}  // namespace reference_tank

inline bool TestTankReference(const World& world, i16 Tnk) {
  if (!world.TankTable.InRange(Tnk)) return true;  // callers pass valid indices; a fault is a collision
  const Tank& self = world.TankTable.at_unchecked(Tnk);
  // Tank phase. The box sums are formed for every pair, dead tanks and the
  // tested tank itself included, and a sum that leaves 16 bits is a hit:
  // so a tested box beyond 16 bits collides at the first pair already.
  if (!reference_tank::BoxFits(self)) return true;
  for (int i = world.TankTable.kLower; i <= world.TankTable.kUpper; ++i) {
    const Tank& other = world.TankTable.at_unchecked(i);
    if (!reference_tank::BoxFits(other)) return true;
    if (other.Alive != 0 && i != Tnk && reference_tank::BoxesOverlap(self, other)) return true;
  }
  if (self.Direction < kRight || self.Direction > kLeft) return false;
  const std::int32_t cx = FloorCell(self.X);
  const std::int32_t cy = FloorCell(self.Y);
  for (const reference_tank::CellTest& test : reference_tank::kCellTests[self.Direction]) {
    if (reference_tank::CellTestHit(world.Map, test, self.X, self.Y, cx, cy)) return true;
  }
  return false;
}

}  // namespace vorlent::testing
