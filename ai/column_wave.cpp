// The column wave: the bit-parallel wave for maps of up to 64 rows, one
// 64-bit word per column. It leaves exactly the literal tracer's grid, cell,
// scan count and error:
//
// - a scan that neither touches the tank nor reads beyond the grid sets the
//   same cells in any order, so it is done for the whole frontier at once;
// - the scan that ends the trace is cut at its first cell in column-major
//   order (words, then bits) that has the tank beside it or lies in column
//   MapWidth or row MapHeight; the cells before it are expanded and that
//   cell decides between the scan count and error 9;
// - distances are kept as Gray-coded bit planes (each scan changes one
//   plane) and turned into a column's bytes at once at the end.
//
// Only the columns near the wave are worked on: the range grows four
// columns at a time as the wave reaches its ends, and a column gets its
// masks when it joins the range.
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "ai/column_wave_kernel.h"
#include "ai/marked_map.h"
#include "ai/route_trace.h"
#include "ai/trace_marking.h"
#include "ai/wave_rules.h"
#include "ai/word_arrays.h"
#include "world/geometry.h"

namespace vorlent {

namespace {

using Word = std::uint64_t;

constexpr std::int32_t kMaxColumnRows = 64;
constexpr int kPlanes = 8;         // distances up to 129 take eight bits
constexpr std::int32_t kUnit = 4;  // the range grows by this; the AVX2 step's columns per register

// The open cells of the marked copy, one word per column, and the buffers
// of a trace, sized while the copy is unchanged.
struct ColumnWaveMap {
  bool valid = false;
  std::uint64_t generation = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t words = 0;  // columns 0..MapWidth, rounded up to whole units
  std::vector<Word> storage;
  Word* open = nullptr;
  Word* front[2] = {nullptr, nullptr};
  Word* unreached = nullptr;
  Word* planes[kPlanes] = {};
};

// Bit of row `row` (1..64) in its column's word.
constexpr Word RowBit(std::int32_t row) { return Word{1} << (row - 1); }

// Brings the masks up to date with the marked copy; false without memory.
bool RefreshColumnWaveMap(const MarkedMap& marked, ColumnWaveMap& m) {
  if (m.valid && m.generation == marked.generation) return true;
  m.valid = false;
  const std::int32_t width = marked.width, height = marked.height;
  const std::int32_t words = (width + 1 + kUnit - 1) / kUnit * kUnit;
  Word* arrays[4 + kPlanes];
  if (!CarveWordArrays(m.storage, static_cast<std::size_t>(words), arrays)) return false;
  m.open = arrays[0];
  m.front[0] = arrays[1];
  m.front[1] = arrays[2];
  m.unreached = arrays[3];
  for (int k = 0; k < kPlanes; ++k) m.planes[k] = arrays[4 + k];

  const std::size_t stride = static_cast<std::size_t>(height) + 1;
  for (std::int32_t x = 1; x <= width; ++x) {
    const std::uint8_t* column = marked.cells.data() + static_cast<std::size_t>(x) * stride;
    Word open = 0;
    for (std::int32_t y = 1; y <= height; ++y) open |= column[y] == kGridOpen ? RowBit(y) : 0;
    m.open[x] = open;
  }
  m.width = width;
  m.height = height;
  m.words = words;
  m.generation = marked.generation;
  m.valid = true;
  return true;
}

Word StepPortable(const ColumnWaveStep& s) {
  const Word* __restrict f = s.f;
  Word* __restrict next = s.next;
  Word* __restrict unreached = s.unreached;
  Word* __restrict plane = s.plane;
  Word any = 0;
  Word before = f[s.lo - 1], mid = f[s.lo];
  for (std::int32_t w = s.lo; w <= s.hi; ++w) {
    const Word after = f[w + 1];
    const Word open = unreached[w];
    const Word reached = (before | after | (mid << 1) | (mid >> 1)) & open;
    plane[w] ^= open;
    unreached[w] = open & ~reached;
    next[w] = reached;
    any |= reached;
    before = mid;
    mid = after;
  }
  return any;
}

// Byte i of the result is bit i of the low byte of x.
constexpr Word SpreadBits(Word x) {
  const Word picked = ((x & 0xFF) * 0x0101010101010101ull) & 0x8040201008040201ull;
  return ((picked + 0x7F7F7F7F7F7F7F7Full) >> 7) & 0x0101010101010101ull;
}
static_assert(SpreadBits(0x81) == 0x0100000000000001ull && SpreadBits(0x100) == 0);

// Bytes of a column eight rows at a time: byte i of a group is row 8g + i + 1.
static_assert(std::endian::native == std::endian::little, "a word's byte i is the grid's byte i");

void WriteDistancesPortable(const ColumnWaveDistances& d) {
  const auto stride = static_cast<std::size_t>(d.height) + 1;
  for (std::int32_t w = d.lo; w <= d.hi; ++w) {
    const Word reached = d.open[w] & ~d.unreached[w];
    if (reached == 0) continue;
    Word binary[kPlanes];
    Word bits = 0;
    for (int k = kPlanes - 1; k >= 0; --k) {
      bits ^= d.planes[k][w];  // Gray to binary: each bit is the XOR of the bits above it
      binary[k] = bits;
    }
    const std::size_t column = static_cast<std::size_t>(w) * stride + 1;
    for (std::int32_t row = 0; row < d.height; row += 8) {
      const Word cells = reached >> row & 0xFF;
      if (cells == 0) continue;
      Word value = 0;
      for (int k = 0; k < kPlanes; ++k) value |= SpreadBits(binary[k] >> row) << k;
      const Word flip = (value ^ 0xFEFEFEFEFEFEFEFEull) & (SpreadBits(cells) * 0xFF);
      const std::size_t count = d.height - row < 8 ? static_cast<std::size_t>(d.height - row) : 8;
      Word bytes = 0;
      std::memcpy(&bytes, d.marked + column + row, count);
      bytes ^= flip;
      std::memcpy(d.cells + column + row, &bytes, count);
    }
  }
}

// One trace's wave over the columns [lo, hi].
struct ColumnWave {
  ColumnWaveMap& m;
  ColumnWaveStepFn* step;
  ColumnWaveWriteFn* write;
  ColumnWaveEnterFn* enter;
  Word* f;  // the cells of the current scan's value
  Word* n;  // the cells it sets
  std::int32_t lo = 0;
  std::int32_t hi = -1;
  bool tank_inside = false;
  std::int32_t tank_col = 0;
  std::int32_t tank_row = 0;
  std::int32_t target_col = -1;  // -1: no cell holds 0
  std::int32_t target_row = 0;
  // The tank's side neighbours inside the map: column and row bit.
  std::int32_t beside_col[4] = {-1, -1, -1, -1};
  Word beside_bit[4] = {0, 0, 0, 0};
  std::int32_t max_distance = 0;         // no reached cell lies farther
  const std::uint8_t* marked = nullptr;  // the marked copy's bytes
};

void EnterPortable(const ColumnWaveEntry& e) {
  for (std::int32_t w = e.at; w < e.at + kUnit; ++w) {
    Word u = e.open[w];
    for (int k = 0; k < 2; ++k) u &= e.marked_col[k] == w ? ~e.marked_bit[k] : ~Word{0};
    e.unreached[w] = u;
    e.f[w] = e.n[w] = 0;
    for (int k = 0; k < kPlanes; ++k) e.planes[k][w] = u & (Word{0} - (e.gray >> k & 1));
  }
  for (std::int32_t i = 0; i < kUnit; ++i) {
    if (e.zero_before) e.f[e.at - kUnit + i] = e.n[e.at - kUnit + i] = 0;
    if (e.zero_after) e.f[e.at + kUnit + i] = e.n[e.at + kUnit + i] = 0;
  }
}

// The columns [a, a + kUnit) join the range before scan j.
void EnterColumns(ColumnWave& t, std::int32_t a, std::int32_t j) {
  ColumnWaveMap& m = t.m;
  const std::int32_t tank_col = t.tank_inside ? t.tank_col : -1;
  const Word tank_bit = t.tank_inside ? RowBit(t.tank_row) : 0;
  const Word target_bit = t.target_col >= 0 ? RowBit(t.target_row) : 0;
  t.enter(ColumnWaveEntry{m.unreached,
                          m.planes,
                          t.f,
                          t.n,
                          m.open,
                          GrayCode(j),
                          a,
                          {tank_col, t.target_col},
                          {tank_bit, target_bit},
                          a - 1 < t.lo || a - 1 > t.hi,
                          a + kUnit < t.lo || a + kUnit > t.hi});
}

// A frontier in an end column of the range sets cells beyond it.
void ExtendRange(ColumnWave& t, std::int32_t j) {
  if (t.f[t.lo] != 0 && t.lo > 0) {
    EnterColumns(t, t.lo - kUnit, j);
    t.lo -= kUnit;
  }
  if (t.f[t.hi] != 0 && t.hi + 1 < t.m.words) {
    EnterColumns(t, t.hi + 1, j);
    t.hi += kUnit;
  }
}

// The cells of column w that end a scan: in row MapHeight, in column
// MapWidth, or beside the tank.
Word EndingCells(const ColumnWave& t, std::int32_t w) {
  Word ending = w == t.m.width ? ~Word{0} : RowBit(t.m.height);
  for (int k = 0; k < 4; ++k) ending |= t.beside_col[k] == w ? t.beside_bit[k] : 0;
  return ending;
}

// Whether the scan's cells include one that ends it; `any` is the OR of
// the frontier's words.
bool ScanEnds(const ColumnWave& t, Word any) {
  if ((any & RowBit(t.m.height)) != 0) return true;
  if (t.m.width >= t.lo && t.m.width <= t.hi && t.f[t.m.width] != 0) return true;
  for (int k = 0; k < 4; ++k) {
    const std::int32_t w = t.beside_col[k];
    if (w >= t.lo && w <= t.hi && (t.f[w] & t.beside_bit[k]) != 0) return true;
  }
  return false;
}

void WriteDistances(const ColumnWave& t, ByteGrid& grid) {
  const ColumnWaveMap& m = t.m;
  const std::int32_t lo = t.lo > 1 ? t.lo : 1;
  const std::int32_t hi = t.hi < m.width ? t.hi : m.width;
  // The writer reads the marked copy, which it never writes, so no load
  // waits for a store of the column before; it leaves the tank's and the
  // target's cells as the copy has them.
  t.write(ColumnWaveDistances{m.planes, m.open, m.unreached, t.marked, grid.data(), grid.cell_count(), m.height, lo, hi,
                              t.max_distance});
  std::uint8_t* cells = grid.data();
  const auto stride = static_cast<std::size_t>(m.height) + 1;
  if (t.tank_inside) cells[static_cast<std::size_t>(t.tank_col) * stride + t.tank_row] = kGridTank;
  if (t.target_col >= 0) cells[static_cast<std::size_t>(t.target_col) * stride + t.target_row] = kGridTarget;
}

Word Step(ColumnWave& t, std::int32_t j) {
  Word* plane = t.m.planes[PlaneOfScan(j)];
  return t.step(ColumnWaveStep{t.n, t.f, t.m.unreached, plane, t.lo, t.hi});
}

// Scan j ends the trace: expand its cells up to the first that touches the
// tank or reads beyond the grid, then let that cell decide.
int EndScan(ColumnWave& t, ByteGrid& grid, std::int32_t j) {
  std::int32_t col = -1, row = 0;
  for (std::int32_t w = t.lo; w <= t.hi; ++w) {
    if (col >= 0) {
      t.f[w] = 0;
      continue;
    }
    const Word ending = t.f[w] & EndingCells(t, w);
    if (ending == 0) continue;
    col = w;
    row = std::countr_zero(ending) + 1;
    t.f[w] &= (ending & (~ending + 1)) - 1;
  }
  Step(t, j);
  t.max_distance = j + 1;
  WriteDistances(t, grid);
  return EndOfTrace(j, col, row, t.m.width, t.m.height, t.tank_inside, t.tank_col, t.tank_row);
}

int SpreadColumnWave(ColumnWave& t, ByteGrid& grid) {
  if (t.target_col < 0) return kMaxScans;  // no cell holds 0: nothing is ever expanded
  const std::int32_t first = t.target_col - t.target_col % kUnit;
  EnterColumns(t, first, 0);
  t.lo = first;
  t.hi = first + kUnit - 1;
  t.f[t.target_col] = RowBit(t.target_row);
  ExtendRange(t, 0);
  Word any = t.f[t.target_col];
  for (std::int32_t j = 0; j < kMaxScans; ++j) {
    if (ScanEnds(t, any)) return EndScan(t, grid, j);
    any = Step(t, j);
    t.max_distance = j + 1;
    std::swap(t.f, t.n);
    // An empty scan stays empty: the remaining scans would change nothing.
    if (any == 0) break;
    if (j + 1 < kMaxScans) ExtendRange(t, j + 1);
  }
  WriteDistances(t, grid);
  return kMaxScans;
}

ColumnWaveMap& Columns() {
  // The core runs on one thread; the buffers keep their size between traces.
  static ColumnWaveMap columns;
  return columns;
}

int TraceColumnWave(World& world, i16 tank, const RouteTarget& target, bool wide) {
  const Tank& tnk = world.TankTable(tank);
  RouteRecord& route = world.RouteTable(tank);
  if (world.MapHeight > kMaxColumnRows) return TraceRouteFast(world, tank, target);
  const MarkedMap* marked = RefreshMarkedMap(world);
  ColumnWaveMap& m = Columns();
  // Without a full marked copy the checked marking must raise where the
  // literal one does; the frontier tracer handles that and a lack of memory.
  if (marked == nullptr || !RefreshColumnWaveMap(*marked, m)) return TraceRouteFast(world, tank, target);
  route.Grid.RecreateForOverwrite(m.width, m.height);
  const std::int32_t tank_col = TruncCell(tnk.X);
  const std::int32_t tank_row = TruncCell(tnk.Y);
  MarkFromCopy(*marked, route, tank_col, tank_row, target);

  ColumnWave t{m, StepPortable, WriteDistancesPortable, EnterPortable, m.front[0], m.front[1]};
  t.marked = marked->cells.data();
#if defined(__x86_64__)
  if (wide) {
    t.step = ColumnWaveStepAvx2;
    t.write = WriteColumnDistancesAvx2;
    t.enter = EnterColumnsAvx2;
  }
#else
  (void)wide;
#endif
  if (InsideMap(m.width, m.height, tank_col, tank_row)) {
    t.tank_inside = true;
    t.tank_col = tank_col;
    t.tank_row = tank_row;
    ForEachTankSide(m.width, m.height, tank_col, tank_row, [&](int k, std::int32_t col, std::int32_t row) {
      t.beside_col[k] = col;
      t.beside_bit[k] = RowBit(row);
    });
  }
  // The marking leaves 0 only on an open cell that is not the tank's.
  if (InsideMap(m.width, m.height, target.Col, target.Row) && *route.Grid.Find(target.Col, target.Row) == kGridTarget) {
    t.target_col = target.Col;
    t.target_row = target.Row;
  }
  return SpreadColumnWave(t, route.Grid);
}

}  // namespace

int TraceRouteColumnWavePortable(World& world, i16 tank, const RouteTarget& target) {
  return TraceColumnWave(world, tank, target, false);
}

int TraceRouteColumnWaveWide(World& world, i16 tank, const RouteTarget& target) {
  return TraceColumnWave(world, tank, target, BitWaveWideAvailable());
}

}  // namespace vorlent
