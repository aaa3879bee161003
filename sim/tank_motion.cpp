#include "sim/tank_motion.h"

#include <cstdint>

#include "world/geometry.h"

namespace vorlent {

namespace {

constexpr std::int32_t kHalfBox = kTankHalfBox;

// A 16-bit value of a collision test that may not fit: TestTank never
// raises, so each sum carries its own fault flag instead of throwing. With
// kCheck false the caller knows that none can leave 16 bits.
struct Checked {
  std::int32_t v;
  bool fault;
};
template <bool kCheck>
constexpr Checked Sum(std::int32_t a, std::int32_t b) {
  return {a + b, kCheck && !Fits16(a + b)};
}
template <bool kCheck>
constexpr Checked Product(std::int32_t a, std::int32_t b) {
  return {a * b, kCheck && !Fits16(a * b)};
}

// lo <= v <= hi as one unsigned comparison.
constexpr bool Within(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return static_cast<std::uint32_t>(v - lo) <= static_cast<std::uint32_t>(hi - lo);
}

// X - 14, X + 14, Y - 14 and Y + 14 of a tank all fit 16 bits.
constexpr bool BoxFits(const Tank& t) {
  // Both tests without a branch between them.
  return static_cast<int>(Within(t.X, kInt16Min + kHalfBox, kInt16Max - kHalfBox)) &
         static_cast<int>(Within(t.Y, kInt16Min + kHalfBox, kInt16Max - kHalfBox));
}

// A centre this far inside the 16-bit range keeps every sum of the cell
// tests in it: its box edges lie 14 pixels away and its cell's lines less
// than a tile.
constexpr bool CellSumsFit(const Tank& t) {
  return static_cast<int>(Within(t.X, kInt16Min + kTilePixels, kInt16Max - kTilePixels)) &
         static_cast<int>(Within(t.Y, kInt16Min + kTilePixels, kInt16Max - kTilePixels));
}

// Strict overlap of two 28-pixel boxes: centres less than 28 apart on both axes.
constexpr bool BoxesOverlap(const Tank& a, const Tank& b) {
  constexpr std::int32_t kApart = 2 * kHalfBox - 1;
  return static_cast<int>(Within(a.X - b.X, -kApart, kApart)) & static_cast<int>(Within(a.Y - b.Y, -kApart, kApart));
}

// The four reach conditions of the tank's box across its cell's boundaries.
enum Reach : std::uint8_t { kNone, kNextCol, kPrevCol, kNextRow, kPrevRow };

// Each reach condition of one box, worked out once for the three cell tests.
struct Reaches {
  Checked of[5];
};

template <bool kCheck>
Reaches ReachesOf(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
  const auto beyond = [](Checked edge, Checked line) { return Checked{edge.v > line.v, edge.fault || line.fault}; };
  const auto before = [](Checked edge, Checked line) { return Checked{edge.v < line.v, edge.fault || line.fault}; };
  return {{
      {1, false},
      beyond(Sum<kCheck>(x, kHalfBox), Product<kCheck>(cx, kTilePixels)),
      before(Sum<kCheck>(x, -kHalfBox), Product<kCheck>(cx - 1, kTilePixels)),
      beyond(Sum<kCheck>(y, kHalfBox), Product<kCheck>(cy, kTilePixels)),
      before(Sum<kCheck>(y, -kHalfBox), Product<kCheck>(cy - 1, kTilePixels)),
  }};
}

// One cell test: the cell at (cx + dc, cy + dr) with its reach conditions.
struct CellTest {
  std::int8_t dc, dr;
  Reach first, second;
};

// Per direction, the line of three cells ahead: higher-index side first.
constexpr CellTest kCellTests[4][3] = {
    {{1, 1, kNextCol, kNextRow}, {1, 0, kNextCol, kNone}, {1, -1, kNextCol, kPrevRow}},     // right
    {{1, 1, kNextRow, kNextCol}, {0, 1, kNextRow, kNone}, {-1, 1, kNextRow, kPrevCol}},     // down
    {{1, -1, kPrevRow, kNextCol}, {0, -1, kPrevRow, kNone}, {-1, -1, kPrevRow, kPrevCol}},  // up
    {{-1, 1, kPrevCol, kNextRow}, {-1, 0, kPrevCol, kNone}, {-1, -1, kPrevCol, kPrevRow}},  // left
};

// Every part is computed; a cell outside the grid (or no grid) is a hit
// whether or not the box reaches toward it. Inlined into each form of the
// cell phase: called, it took the Reaches through memory, and the upkeep of
// a frame of twelve waiting tanks cost twice the instructions.
[[gnu::always_inline]] inline bool CellTestHit(const ByteGrid& map, const CellTest& test, const Reaches& reaches,
                                               std::int32_t cx, std::int32_t cy) {
  const std::uint8_t* tile = map.Find(cx + test.dc, cy + test.dr);
  const Checked a = reaches.of[test.first];
  const Checked b = reaches.of[test.second];
  if (tile == nullptr || a.fault || b.fault) return true;
  return IsBlockingTile(*tile) && a.v != 0 && b.v != 0;
}

// Whether the box of a tank facing kDirection meets a blocking tile ahead or
// the grid's edge. The direction a template argument, each test's cell and
// reach conditions are constants, and only the reaches it reads are worked
// out.
template <bool kCheck, int kDirection>
bool CellPhaseHits(const ByteGrid& map, const Tank& self) {
  const std::int32_t cx = FloorCell(self.X);
  const std::int32_t cy = FloorCell(self.Y);
  const Reaches reaches = ReachesOf<kCheck>(self.X, self.Y, cx, cy);
  constexpr const CellTest(&tests)[3] = kCellTests[kDirection];
  return CellTestHit(map, tests[0], reaches, cx, cy) || CellTestHit(map, tests[1], reaches, cx, cy) ||
         CellTestHit(map, tests[2], reaches, cx, cy);
}

template <bool kCheck>
bool CellPhaseHits(const ByteGrid& map, const Tank& self) {
  switch (self.Direction) {
    case kRight: return CellPhaseHits<kCheck, kRight>(map, self);
    case kDown: return CellPhaseHits<kCheck, kDown>(map, self);
    case kUp: return CellPhaseHits<kCheck, kUp>(map, self);
    case kLeft: return CellPhaseHits<kCheck, kLeft>(map, self);
    default: return false;  // no cell test for another facing
  }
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
  // The box sums are formed for every pair, dead tanks and the tested tank
  // itself included, and a sum that leaves 16 bits is a hit: so a tested box
  // beyond 16 bits collides at the first pair already.
  if (!BoxFits(self)) return true;
  // The answer is whether either phase hits, and nothing else depends on
  // the order: the cell phase, three tests against twelve, runs first, and
  // a dead tank waiting at the grid's edge never reaches the tank phase.
  if (CellSumsFit(self) ? CellPhaseHits<false>(world.Map, self) : CellPhaseHits<true>(world.Map, self)) return true;
  for (int i = world.TankTable.kLower; i <= world.TankTable.kUpper; ++i) {
    const Tank& other = world.TankTable.at_unchecked(i);
    if (!BoxFits(other)) return true;
    if (other.Alive != 0 && i != Tnk && BoxesOverlap(self, other)) return true;
  }
  return false;
}

}  // namespace vorlent
