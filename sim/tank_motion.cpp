#include "sim/tank_motion.h"

#include <cstdint>

#include "world/geometry.h"

namespace vorlent {

namespace {

constexpr std::int32_t kHalfBox = 14;

// A 16-bit value of a collision test that may not fit: TestTank never
// raises, so each sum carries its own fault flag instead of throwing.
struct Checked {
  std::int32_t v;
  bool fault;
};
constexpr Checked Sum(std::int32_t a, std::int32_t b) { return {a + b, !Fits16(a + b)}; }
constexpr Checked Product(std::int32_t a, std::int32_t b) { return {a * b, !Fits16(a * b)}; }

// Tank phase for one other tank i. Every sum is formed for every i, dead or
// the tested tank itself included; a sum that leaves 16 bits is a hit.
bool TankPhaseHit(const Tank& self, const Tank& other, bool counts) {
  const Checked left = Sum(self.X, -kHalfBox), right = Sum(self.X, kHalfBox);
  const Checked top = Sum(self.Y, -kHalfBox), bottom = Sum(self.Y, kHalfBox);
  const Checked o_left = Sum(other.X, -kHalfBox), o_right = Sum(other.X, kHalfBox);
  const Checked o_top = Sum(other.Y, -kHalfBox), o_bottom = Sum(other.Y, kHalfBox);
  if (left.fault || right.fault || top.fault || bottom.fault || o_left.fault || o_right.fault || o_top.fault ||
      o_bottom.fault)
    return true;
  return counts && left.v < o_right.v && right.v > o_left.v && top.v < o_bottom.v && bottom.v > o_top.v;
}

// The four reach conditions of the tank's box across its cell's boundaries.
enum Reach : std::uint8_t { kNone, kNextCol, kPrevCol, kNextRow, kPrevRow };

Checked ReachHolds(Reach reach, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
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

// Per direction, the line of three cells ahead: higher-index side first.
constexpr CellTest kCellTests[4][3] = {
    {{1, 1, kNextCol, kNextRow}, {1, 0, kNextCol, kNone}, {1, -1, kNextCol, kPrevRow}},   // right
    {{1, 1, kNextRow, kNextCol}, {0, 1, kNextRow, kNone}, {-1, 1, kNextRow, kPrevCol}},   // down
    {{1, -1, kPrevRow, kNextCol}, {0, -1, kPrevRow, kNone}, {-1, -1, kPrevRow, kPrevCol}},  // up
    {{-1, 1, kPrevCol, kNextRow}, {-1, 0, kPrevCol, kNone}, {-1, -1, kPrevCol, kPrevRow}},  // left
};

// Every part is computed; a cell outside the grid (or no grid) is a hit
// whether or not the box reaches toward it.
bool CellTestHit(const ByteGrid& map, const CellTest& test, std::int32_t x, std::int32_t y, std::int32_t cx,
                 std::int32_t cy) {
  const std::uint8_t* tile = map.Find(cx + test.dc, cy + test.dr);
  const Checked a = ReachHolds(test.first, x, y, cx, cy);
  const Checked b = ReachHolds(test.second, x, y, cx, cy);
  if (tile == nullptr || a.fault || b.fault) return true;
  return IsBlockingTile(*tile) && a.v != 0 && b.v != 0;
}

}  // namespace

void MoveTank(World& world, i16 Tnk, i16 VX, i16 VY) {
  Tank& tank = world.TankTable(Tnk);
  tank.X = Add16(tank.X, VX);
  tank.Y = Add16(tank.Y, VY);
  if (VY > 0) tank.Direction = kDown;
  if (VY < 0) tank.Direction = kUp;
  if (VX > 0) tank.Direction = kRight;
  if (VX < 0) tank.Direction = kLeft;
  if (TestTank(world, Tnk)) {
    tank.X = Sub16(tank.X, VX);
    tank.Y = Sub16(tank.Y, VY);
  }
  tank.StepPhase = Add16(tank.StepPhase, 1);
  if (tank.StepPhase == 4) tank.StepPhase = 0;
}

bool TestTank(const World& world, i16 Tnk) {
  if (!world.TankTable.InRange(Tnk)) return true;  // callers pass valid indices; a fault is a collision
  const Tank& self = world.TankTable.at_unchecked(Tnk);
  for (int i = world.TankTable.kLower; i <= world.TankTable.kUpper; ++i) {
    const Tank& other = world.TankTable.at_unchecked(i);
    if (TankPhaseHit(self, other, other.Alive != 0 && i != Tnk)) return true;
  }
  if (self.Direction < kRight || self.Direction > kLeft) return false;
  const std::int32_t cx = FloorCell(self.X);
  const std::int32_t cy = FloorCell(self.Y);
  for (const CellTest& test : kCellTests[self.Direction]) {
    if (CellTestHit(world.Map, test, self.X, self.Y, cx, cy)) return true;
  }
  return false;
}

}  // namespace vorlent
