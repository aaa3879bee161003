// The bit-parallel tracer: the wave keeps one bit per cell, so a scan is a
// few word operations per column instead of a test per cell. It leaves
// exactly the literal tracer's grid, cell, scan count and error:
//
// - the cells a scan sets do not depend on the order in which it expands its
//   cells, so a scan that neither touches the tank nor reads beyond the grid
//   is done for the whole frontier at once;
// - the scan that ends the trace is cut at its first cell (column-major, the
//   order of bit indices) that has the tank beside it or reads beyond the
//   grid; the cells before it are expanded and that cell decides between the
//   scan count and error 9;
// - each cell's distance is kept as Gray-coded bit planes (each scan changes
//   one plane) and turned into bytes 64 cells at a time at the end: bit i of
//   the wave is byte i of the grid.
//
// Only words near the wave are worked on: the range of words grows as the
// wave reaches its ends, and a word gets its masks when it joins the range.
// Maps taller than 64 rows go to the frontier tracer: their columns would
// make the range of words far wider than the wave.
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "ai/bit_wave_kernel.h"
#include "ai/checker_wave.h"
#include "ai/marked_map.h"
#include "ai/route_trace.h"
#include "ai/trace_marking.h"
#include "ai/wave_rules.h"
#include "ai/word_arrays.h"
#include "world/geometry.h"

namespace vorlent {

namespace {

using Word = std::uint64_t;

constexpr std::int32_t kMaxBitWaveRows = 64;
constexpr std::int32_t kMinColumnWaveRows = 32;  // the column wave's rows where it beats the frontier tracer
constexpr std::int32_t kMinBitWaveSide = 5;      // narrower maps, and maps of fewer cells, run the frontier tracer
constexpr std::int64_t kMinBitWaveCells = 72;
constexpr int kPlanes = 8;  // distances up to 129 take eight bits
constexpr std::int32_t kWideWords = 4;

// The open cells and the far edges of the marked copy as bits, and the
// buffers of a trace, sized while the copy is unchanged.
struct BitWaveMap {
  bool valid = false;
  std::uint64_t generation = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;  // bits per column, MapHeight + 1
  std::int32_t words = 0;   // words holding the grid's cells
  std::vector<Word> storage;
  Word* open = nullptr;
  Word* edge = nullptr;    // open cells of column MapWidth and row MapHeight
  bool edge_open = false;  // some word of `edge` is not zero
  Word* front[2] = {nullptr, nullptr};
  Word* unreached = nullptr;
  Word* ending = nullptr;  // a small wave's ending cells: far edges, beside the tank
  Word* planes[kPlanes] = {};
  bool checker = false;  // the map fits the chessboard wave, whose masks follow
  CheckerWaveMasks checker_masks;
};

void SetBit(Word* words, std::int64_t bit) { words[bit / 64] |= Word{1} << (bit % 64); }
// Bit -1 stands for no cell.
void ClearBit(Word* words, std::int64_t bit) {
  if (bit >= 0) words[bit / 64] &= ~(Word{1} << (bit % 64));
}

// Brings the bits up to date with the marked copy; false without memory.
bool RefreshBitWaveMap(const MarkedMap& marked, BitWaveMap& m) {
  if (m.valid && m.generation == marked.generation) return true;
  m.valid = false;
  m.edge_open = false;
  m.checker = CheckerWaveFits(marked.height + 1, marked.width + 1);
  m.checker_masks = CheckerWaveMasks{};
  const std::int32_t width = marked.width, height = marked.height;
  const std::int32_t stride = height + 1;
  const auto words = static_cast<std::int32_t>((marked.cells.size() + 63) / 64);
  Word* arrays[6 + kPlanes];
  if (!CarveWordArrays(m.storage, static_cast<std::size_t>(words), arrays)) return false;
  m.open = arrays[0];
  m.edge = arrays[1];
  m.front[0] = arrays[2];
  m.front[1] = arrays[3];
  m.unreached = arrays[4];
  m.ending = arrays[5];
  for (int k = 0; k < kPlanes; ++k) m.planes[k] = arrays[6 + k];

  for (std::size_t i = 0; i < marked.cells.size(); ++i) {
    if (marked.cells[i] != kGridOpen) continue;
    SetBit(m.open, static_cast<std::int64_t>(i));
    const auto col = static_cast<std::int32_t>(i / static_cast<std::size_t>(stride));
    const auto row = static_cast<std::int32_t>(i % static_cast<std::size_t>(stride));
    const bool edge = col == width || row == height;
    if (edge) {
      SetBit(m.edge, static_cast<std::int64_t>(i));
      m.edge_open = true;
    }
    if (m.checker) {
      SetCheckerCell(m.checker_masks.open, col, row);
      if (edge) SetCheckerCell(m.checker_masks.edge, col, row);
    }
  }
  m.width = width;
  m.height = height;
  m.stride = stride;
  m.words = words;
  m.generation = marked.generation;
  m.valid = true;
  return true;
}

// One trace's wave over the words [lo, hi], grown `reach` words at a time.
struct BitWave {
  BitWaveMap& m;
  BitWaveStepFn* step;
  std::int32_t span;      // a frontier bit sets cells up to this many words away
  std::int32_t reach;     // the range grows by this: at least span, a multiple of the step's unit
  SmallBitWaveFn* small;  // the wide form's small wave; the plain form runs SmallBitWavePortable
  Word* f;                // the cells of the current scan's value
  Word* n;                // the cells it sets
  std::int32_t lo = 0;
  std::int32_t hi = -1;
  bool tank_inside = false;
  std::int64_t tank_bit = -1;
  std::int64_t target_bit = -1;
  std::int64_t beside[4] = {-1, -1, -1, -1};  // the tank's side neighbours inside the map
  std::int32_t max_distance = 0;              // no reached cell lies farther
  bool wide = false;                          // distances written with AVX2
  // The grid's bytes as marked (walls, tank, target), which the distances
  // are blended with: the grid itself, or for the AVX2 writer the marked
  // copy when every word of the grid is written at the end.
  const std::uint8_t* marked = nullptr;
};

Word MaskIn(std::int64_t bit, std::int32_t w) { return bit >= 0 && bit / 64 == w ? Word{1} << (bit % 64) : 0; }

// Words [a, b] join the range before scan j: their unreached cells, no
// frontier, and planes as if every earlier scan had XORed them in. The two
// words on either side that lie outside the range read as no frontier.
void EnterWords(BitWave& t, std::int32_t a, std::int32_t b, std::int32_t j) {
  BitWaveMap& m = t.m;
  const Word gray = GrayCode(j);
  for (std::int32_t w = a; w <= b; ++w) {
    const Word u = m.open[w] & ~MaskIn(t.tank_bit, w) & ~MaskIn(t.target_bit, w);
    m.unreached[w] = u;
    t.f[w] = t.n[w] = 0;
    for (int k = 0; k < kPlanes; ++k) m.planes[k][w] = (gray >> k & 1) != 0 ? u : 0;
  }
  for (const std::int32_t w : {a - 2, a - 1, b + 1, b + 2}) {
    if (w < t.lo || w > t.hi) t.f[w] = t.n[w] = 0;
  }
}

// Frontier words within a stride of an end of the range can set cells
// beyond it.
void ExtendRange(BitWave& t, std::int32_t j) {
  Word low = 0, high = 0;
  for (std::int32_t k = 0; k < t.span; ++k) {
    low |= t.f[t.lo + k];
    high |= t.f[t.hi - k];
  }
  if (low != 0 && t.lo > 0) {
    EnterWords(t, t.lo - t.reach, t.lo - 1, j);
    t.lo -= t.reach;
  }
  if (high != 0 && t.hi + 1 < t.m.words) {
    EnterWords(t, t.hi + 1, t.hi + t.reach, j);
    t.hi += t.reach;
  }
}

Word BesideTank(const BitWave& t, std::int32_t w) {
  Word beside = 0;
  for (const std::int64_t bit : t.beside) beside |= MaskIn(bit, w);
  return beside;
}

// The scan's cells that end it: the tank beside, or in column MapWidth or
// row MapHeight. `at_edge` tells whether any lies on the far edges.
bool ScanEnds(const BitWave& t, Word at_edge) {
  if (at_edge != 0) return true;
  for (const std::int64_t bit : t.beside) {
    if (bit < 0 || bit / 64 < t.lo || bit / 64 > t.hi) continue;
    if ((t.f[bit / 64] >> (bit % 64) & 1) != 0) return true;
  }
  return false;
}

// The tank's cell and the target are in the open mask but hold no distance.
void MarkTankAndTarget(const BitWave& t, std::uint8_t* cells) {
  if (t.tank_inside) cells[t.tank_bit] = kGridTank;
  if (t.target_bit >= 0) cells[t.target_bit] = kGridTarget;
}

// Writes the distances of the reached cells over the marked grid, which
// holds 254 there: each byte gets its distance XOR 254 XORed in.
void WriteDistances(const BitWave& t, ByteGrid& grid) {
  const BitWaveMap& m = t.m;
  std::uint8_t* cells = grid.data();
  const std::size_t size = grid.cell_count();
  const std::int32_t last = t.hi < m.words - 1 ? t.hi : m.words - 1;
  const BitWaveDistances d{m.planes, m.open, m.unreached, t.marked, cells, size, t.lo, last, t.max_distance};
#if defined(__x86_64__)
  if (t.wide) {
    WriteDistancesAvx2(d);
  } else {
    WriteDistancesPortable(d);
  }
#else
  WriteDistancesPortable(d);
#endif
  MarkTankAndTarget(t, cells);
}

BitWaveStepResult Step(BitWave& t, std::int32_t j) {
  return t.step(BitWaveStep{t.n, t.f, t.m.unreached, t.m.planes[PlaneOfScan(j)], t.m.edge, t.lo, t.hi, t.m.stride});
}

// Scan j ends the trace: expand its cells up to the first that touches the
// tank or reads beyond the grid, then let that cell decide.
int EndScan(BitWave& t, ByteGrid& grid, std::int32_t j) {
  std::int64_t first = -1;
  for (std::int32_t w = t.lo; w <= t.hi; ++w) {
    if (first >= 0) {
      t.f[w] = 0;
      continue;
    }
    const Word ending = t.f[w] & (t.m.edge[w] | BesideTank(t, w));
    if (ending == 0) continue;
    first = static_cast<std::int64_t>(w) * 64 + std::countr_zero(ending);
    t.f[w] &= (ending & (~ending + 1)) - 1;
  }
  Step(t, j);
  t.max_distance = j + 1;
  WriteDistances(t, grid);
  const auto col = static_cast<std::int32_t>(first / t.m.stride);
  const auto row = static_cast<std::int32_t>(first % t.m.stride);
  const auto tank_col = static_cast<std::int32_t>(t.tank_bit / t.m.stride);
  const auto tank_row = static_cast<std::int32_t>(t.tank_bit % t.m.stride);
  return EndOfTrace(j, col, row, t.m.width, t.m.height, t.tank_inside, tank_col, tank_row);
}

// A map of a few words: the whole wave in registers, every word in range.
int SpreadSmallWave(BitWave& t, ByteGrid& grid, std::int32_t words) {
  BitWaveMap& m = t.m;
  t.lo = 0;
  t.hi = words - 1;
  // A few words each: a loop costs less than library calls.
#pragma GCC unroll 4
  for (std::int32_t w = 0; w < words; ++w) {
    m.unreached[w] = m.open[w];
    t.f[w] = 0;
  }
  ClearBit(m.unreached, t.tank_bit);
  ClearBit(m.unreached, t.target_bit);
  // Only an open cell can be in a scan: a wall beside the tank ends none.
  // Without an open one the far edges alone end a scan, read from the map's
  // own mask.
  const Word* ending = m.edge;
  bool ending_open = m.edge_open;
  for (const std::int64_t bit : t.beside) {
    if (bit < 0 || (m.open[bit / 64] >> (bit % 64) & 1) == 0) continue;
    if (ending == m.edge) {
      for (std::int32_t w = 0; w < words; ++w) m.ending[w] = m.edge[w];
      ending = m.ending;
    }
    SetBit(m.ending, bit);
    ending_open = true;
  }
  SetBit(t.f, t.target_bit);
  std::int32_t expanded = 0;
  // The AVX2 kernels may write the grid's bytes themselves; the plain small
  // wave always does when no scan ends the trace.
  const GridBytes bytes{t.marked, grid.data(), grid.cell_count()};
  bool wrote = false;
  const SmallBitWave wave{t.f,
                          m.unreached,
                          m.planes,
                          ending,
                          ending_open,
                          words,
                          m.stride,
                          m.width + 1,
                          kMaxScans,
                          &expanded,
                          t.wide ? &bytes : nullptr,
                          &wrote};
  const std::int32_t j = t.wide ? t.small(wave) : SmallBitWavePortable(wave, grid.data(), grid.cell_count());
  t.max_distance = expanded;
  if (j >= 0) return EndScan(t, grid, j);
  if (!t.wide) return kMaxScans;
  if (wrote) {
    MarkTankAndTarget(t, grid.data());
  } else {
    WriteDistances(t, grid);
  }
  return kMaxScans;
}

// The words of a small wave (see SmallBitWave), or 0 when the map takes more.
std::int32_t SmallWaveWords(const BitWave& t) {
  const std::int32_t padded_words = (t.m.words + kWideWords - 1) / kWideWords * kWideWords;
  if (t.m.stride >= 64) return 0;
  if (t.wide) return padded_words <= kSmallWideWords ? padded_words : 0;
  return t.m.words <= kSmallWaveWords ? t.m.words : 0;
}

int SpreadBitWave(BitWave& t, ByteGrid& grid) {
  if (t.target_bit < 0) return kMaxScans;  // no cell holds 0: nothing is ever expanded
  if (const std::int32_t words = SmallWaveWords(t); words > 0) return SpreadSmallWave(t, grid, words);
  const auto target_word = static_cast<std::int32_t>(t.target_bit / 64);
  const std::int32_t unit = t.step == BitWaveStepPortable ? 1 : kWideWords;
  const std::int32_t first = target_word - target_word % unit;
  EnterWords(t, first, first + unit - 1, 0);
  t.lo = first;
  t.hi = first + unit - 1;
  t.f[target_word] = MaskIn(t.target_bit, target_word);
  ExtendRange(t, 0);
  Word at_edge = t.f[target_word] & t.m.edge[target_word];
  for (std::int32_t j = 0; j < kMaxScans; ++j) {
    if (ScanEnds(t, at_edge)) return EndScan(t, grid, j);
    const BitWaveStepResult r = Step(t, j);
    t.max_distance = j + 1;
    std::swap(t.f, t.n);
    // An empty scan stays empty: the remaining scans would change nothing.
    if (r.any == 0) break;
    at_edge = r.at_edge;
    if (j + 1 < kMaxScans) ExtendRange(t, j + 1);
  }
  WriteDistances(t, grid);
  return kMaxScans;
}

#if defined(__x86_64__)
// The chessboard wave, for a target on an open cell other than the tank's
// (tank_bit -1 when the tank is outside the map): it writes the whole grid
// from the marked copy.
int TraceCheckerWave(const BitWaveMap& m, const MarkedMap& marked, RouteRecord& route, std::int64_t tank_bit,
                     std::int64_t target_bit, const RouteTarget& target) {
  const bool tank_inside = tank_bit >= 0;
  const auto tank_col = static_cast<std::int32_t>(tank_inside ? tank_bit / m.stride : -1);
  const auto tank_row = static_cast<std::int32_t>(tank_inside ? tank_bit % m.stride : -1);
  std::uint8_t* cells = route.Grid.data();
  const CheckerWave wave{&m.checker_masks,
                         tank_col,
                         tank_row,
                         target.Col,
                         target.Row,
                         kMaxScans,
                         GridBytes{marked.cells.data(), cells, route.Grid.cell_count()}};
  const CheckerWaveEnd end = CheckerWaveAvx2(wave);
  if (tank_inside) cells[tank_bit] = kGridTank;
  cells[target_bit] = kGridTarget;
  if (end.scan < 0) return kMaxScans;
  return EndOfTrace(end.scan, end.col, end.row, m.width, m.height, tank_inside, tank_col, tank_row);
}
#endif

BitWaveMap& Bits() {
  // The core runs on one thread; the buffers keep their size between traces.
  static BitWaveMap bits;
  return bits;
}

int TraceBitWave(World& world, i16 tank, const RouteTarget& target, bool wide) {
  const Tank& tnk = world.TankTable(tank);
  RouteRecord& route = world.RouteTable(tank);
  if (world.MapHeight > kMaxBitWaveRows) return TraceRouteFast(world, tank, target);
  const MarkedMap* marked = RefreshMarkedMap(world);
  BitWaveMap& m = Bits();
  // Without a full marked copy the checked marking must raise where the
  // literal one does; the frontier tracer handles that and a lack of memory.
  if (marked == nullptr || !RefreshBitWaveMap(*marked, m)) return TraceRouteFast(world, tank, target);
  route.Grid.RecreateForOverwrite(m.width, m.height);
  const std::int32_t tank_col = TruncCell(tnk.X);
  const std::int32_t tank_row = TruncCell(tnk.Y);
  const auto bit = [&](std::int32_t col, std::int32_t row) { return std::int64_t{col} * m.stride + row; };
  const bool tank_inside = InsideMap(m.width, m.height, tank_col, tank_row);
  const std::int64_t tank_bit = tank_inside ? bit(tank_col, tank_row) : -1;
  if (tank_inside) {
    route.CellX = static_cast<i16>(tank_col);
    route.CellY = static_cast<i16>(tank_row);
  }
  // The target is marked on an open cell that is not the tank's; elsewhere
  // no cell holds 0 and nothing is ever expanded.
  std::int64_t target_bit = -1;
  if (InsideMap(m.width, m.height, target.Col, target.Row)) {
    const std::int64_t at = bit(target.Col, target.Row);
    if (marked->cells[static_cast<std::size_t>(at)] == kGridOpen && at != tank_bit) target_bit = at;
  }
#if defined(__x86_64__)
  if (wide && m.checker && target_bit >= 0) return TraceCheckerWave(m, *marked, route, tank_bit, target_bit, target);
#endif

  // A stride of 64 or 65 bits reaches two words away.
  const std::int32_t span = m.stride >= 64 ? 2 : 1;
  BitWave t{m, BitWaveStepPortable, span, span, nullptr, m.front[0], m.front[1]};
#if defined(__x86_64__)
  if (wide) {
    t.step = BitWaveStepAvx2;
    t.reach = kWideWords;
    t.small = SmallBitWaveAvx2;
    t.wide = true;
  }
#else
  (void)wide;
#endif
  t.tank_inside = tank_inside;
  t.tank_bit = tank_bit;
  t.target_bit = target_bit;
  if (tank_inside) {
    ForEachTankSide(m.width, m.height, tank_col, tank_row,
                    [&](int k, std::int32_t col, std::int32_t row) { t.beside[k] = bit(col, row); });
  }
  if (t.target_bit >= 0 && t.wide && SmallWaveWords(t) > 0) {
    // The AVX2 writer writes every word of the grid from the marked copy at
    // the end: each byte is written once. The plain writer blends in place.
    t.marked = marked->cells.data();
  } else {
    MarkFromCopy(*marked, route, tank_col, tank_row, target);
    t.marked = route.Grid.data();
  }
  return SpreadBitWave(t, route.Grid);
}

}  // namespace

bool BitWaveWideAvailable() {
#if defined(__x86_64__)
  // The compiler's runtime reads the CPU's features in a constructor, which
  // a static initializer of another file may precede (on Windows as well as
  // on Linux the order is not fixed): read them first.
  static const bool available = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return available;
#else
  return false;
#endif
}

int TraceRouteBitWave(World& world, i16 tank, const RouteTarget& target) {
  // Measured against the frontier tracer: the wide form wins while the
  // whole map stays in its registers and loses beyond; beyond the registers
  // the wide column wave wins from 32 rows (a column word half full) up to
  // 64, and the frontier tracer stays below 32 rows and above 64. The plain
  // form wins where it keeps the columns in lanes of 16 or 32 bits (heights
  // of 15 and 31 rows, up to eight words) and the map has at least 256 grid
  // cells, and loses on smaller maps, where the set-up weighs more, and on
  // the others; the plain column wave loses on every map size. On maps
  // narrower than 5 cells or of fewer than 72 the frontier tracer wins as
  // well: its wave has few cells there, while the bit wave pays its set-up
  // and a whole map's words for every one of as many scans.
  const std::int64_t stride = std::int64_t{world.MapHeight} + 1;
  const std::int64_t cells = stride * (std::int64_t{world.MapWidth} + 1);
  const bool too_small = world.MapWidth < kMinBitWaveSide || world.MapHeight < kMinBitWaveSide ||
                         std::int64_t{world.MapWidth} * world.MapHeight < kMinBitWaveCells;
  if (too_small) return TraceRouteFast(world, tank, target);
  if (BitWaveWideAvailable()) {
    const bool fits_registers = stride >= 1 && stride < 64 && cells <= kSmallWideWords * 64;
    if (fits_registers) return TraceBitWave(world, tank, target, true);
    if (world.MapHeight >= kMinColumnWaveRows && world.MapHeight <= kMaxBitWaveRows) {
      return TraceRouteColumnWaveWide(world, tank, target);
    }
    return TraceRouteFast(world, tank, target);
  }
  const bool in_lanes = (stride == 16 || stride == 32) && cells >= 256 && cells <= kSmallWaveWords * 64;
  return in_lanes ? TraceBitWave(world, tank, target, false) : TraceRouteFast(world, tank, target);
}

int TraceRouteBitWavePortable(World& world, i16 tank, const RouteTarget& target) {
  return TraceBitWave(world, tank, target, false);
}

int TraceRouteBitWaveWide(World& world, i16 tank, const RouteTarget& target) {
  return TraceBitWave(world, tank, target, BitWaveWideAvailable());
}

}  // namespace vorlent
