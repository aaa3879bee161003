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
//   one plane) and turned into bytes eight rows at a time at the end.
//
// Only words near the wave are worked on: the range of words grows as the
// wave reaches its ends, and a word gets its masks when it joins the range.
// Maps taller than 64 rows go to the frontier tracer.
#include <bit>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "ai/bit_wave_kernel.h"
#include "ai/marked_map.h"
#include "ai/route_trace.h"
#include "ai/trace_marking.h"
#include "world/geometry.h"

namespace vorlent {

namespace {

using Word = std::uint64_t;

constexpr std::int32_t kMaxBitWaveRows = 64;
constexpr int kPlanes = 8;        // distances up to 129 take eight bits
constexpr std::int32_t kPad = 4;  // words before word 0 and after the last: f[-1], and 32-byte alignment
constexpr std::int32_t kWideWords = 4;

// The open cells of the marked copy as bits, and the buffers of a trace,
// sized while the copy is unchanged.
struct BitWaveMap {
  bool valid = false;
  std::uint64_t generation = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t lane_bits = 0;  // 8, 16, 32 or 64: the smallest with a spare bit, or 64
  std::int32_t words = 0;      // words holding columns 0..width
  Word row_edge = 0;           // row MapHeight in every lane of a word
  std::vector<Word> storage;
  Word* open = nullptr;
  Word* front[2] = {nullptr, nullptr};
  Word* unreached = nullptr;
  Word* planes[kPlanes] = {};
};

std::int32_t LaneBits(std::int32_t height) {
  if (height < 8) return 8;
  if (height < 16) return 16;
  if (height < 32) return 32;
  return 64;
}

std::int64_t BitIndex(std::int32_t lane_bits, std::int32_t col, std::int32_t row) {
  return static_cast<std::int64_t>(col) * lane_bits + (row - 1);
}

// Brings the bits up to date with the marked copy; false without memory.
bool RefreshBitWaveMap(const MarkedMap& marked, BitWaveMap& m) {
  if (m.valid && m.generation == marked.generation) return true;
  m.valid = false;
  const std::int32_t width = marked.width, height = marked.height;
  const std::int32_t lane_bits = LaneBits(height);
  const std::int64_t bits = static_cast<std::int64_t>(width + 1) * lane_bits;
  const auto words = static_cast<std::int32_t>((bits + 63) / 64);
  const std::int32_t padded = (words + kWideWords - 1) / kWideWords * kWideWords;
  const std::size_t array = static_cast<std::size_t>(padded + 2 * kPad);
  constexpr int kArrays = 4 + kPlanes;
  try {
    m.storage.assign(array * kArrays + kWideWords, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Every array starts 32 bytes after a 32-byte boundary, so word 0 is aligned.
  Word* base = m.storage.data();
  while (reinterpret_cast<std::uintptr_t>(base) % 32 != 0) ++base;
  Word* arrays[kArrays];
  for (int a = 0; a < kArrays; ++a) arrays[a] = base + a * array + kPad;
  m.open = arrays[0];
  m.front[0] = arrays[1];
  m.front[1] = arrays[2];
  m.unreached = arrays[3];
  for (int k = 0; k < kPlanes; ++k) m.planes[k] = arrays[4 + k];

  const std::size_t stride = static_cast<std::size_t>(height) + 1;
  for (std::int32_t x = 1; x <= width; ++x) {
    for (std::int32_t y = 1; y <= height; ++y) {
      if (marked.cells[x * stride + y] != kGridOpen) continue;
      const std::int64_t bit = BitIndex(lane_bits, x, y);
      m.open[bit / 64] |= Word{1} << (bit % 64);
    }
  }
  m.row_edge = 0;
  if (height > 0) {
    for (std::int32_t lane = 0; lane < 64; lane += lane_bits) m.row_edge |= Word{1} << (lane + height - 1);
  }
  m.width = width;
  m.height = height;
  m.lane_bits = lane_bits;
  m.words = words;
  m.generation = marked.generation;
  m.valid = true;
  return true;
}

template <int kLaneBits>
Word StepPortable(Word* __restrict next, const Word* __restrict f, Word* __restrict unreached, Word* __restrict plane,
                  std::int32_t lo, std::int32_t hi, std::int32_t) {
  Word any = 0;
  for (std::int32_t w = lo; w <= hi; ++w) {
    const Word mid = f[w];
    Word side;
    if constexpr (kLaneBits == 64) {
      side = f[w - 1] | f[w + 1];
    } else {
      side = (mid << kLaneBits) | (f[w - 1] >> (64 - kLaneBits)) | (mid >> kLaneBits) | (f[w + 1] << (64 - kLaneBits));
    }
    const Word open = unreached[w];
    const Word reached = (side | (mid << 1) | (mid >> 1)) & open;
    plane[w] ^= open;
    unreached[w] = open & ~reached;
    next[w] = reached;
    any |= reached;
  }
  return any;
}

BitWaveStepFn* PortableStep(std::int32_t lane_bits) {
  switch (lane_bits) {
    case 8: return StepPortable<8>;
    case 16: return StepPortable<16>;
    case 32: return StepPortable<32>;
    default: return StepPortable<64>;
  }
}

// One trace's wave over the words [lo, hi], `unit` words at a time.
struct BitWave {
  BitWaveMap& m;
  BitWaveStepFn* step;
  std::int32_t unit;
  Word* f;  // the cells of the current scan's value
  Word* n;  // the cells it sets
  std::int32_t lo = 0;
  std::int32_t hi = -1;
  bool tank_inside = false;
  std::int32_t tank_col = 0, tank_row = 0;
  std::int64_t tank_bit = -1;
  std::int64_t target_bit = -1;
  std::int64_t beside[4] = {-1, -1, -1, -1};  // the tank's side neighbours inside the map
};

Word MaskIn(std::int64_t bit, std::int32_t w) { return bit >= 0 && bit / 64 == w ? Word{1} << (bit % 64) : 0; }

// Gray code of a distance: consecutive distances differ in one bit, the
// lowest set bit of the larger one.
constexpr Word Gray(std::int32_t d) { return static_cast<Word>(d ^ (d >> 1)); }

// Words [a, b] join the range before scan j: their unreached cells, no
// frontier, and planes as if every earlier scan had XORed them in. The
// words just outside them read as no frontier; the caller moves the range.
void EnterWords(BitWave& t, std::int32_t a, std::int32_t b, std::int32_t j) {
  BitWaveMap& m = t.m;
  const Word gray = Gray(j);
  for (std::int32_t w = a; w <= b; ++w) {
    const Word u = m.open[w] & ~MaskIn(t.tank_bit, w) & ~MaskIn(t.target_bit, w);
    m.unreached[w] = u;
    t.f[w] = t.n[w] = 0;
    for (int k = 0; k < kPlanes; ++k) m.planes[k][w] = (gray >> k & 1) != 0 ? u : 0;
  }
  if (a - 1 < t.lo || a - 1 > t.hi) t.f[a - 1] = t.n[a - 1] = 0;
  if (b + 1 < t.lo || b + 1 > t.hi) t.f[b + 1] = t.n[b + 1] = 0;
}

// A frontier word at an end of the range can set cells in the next word out.
void ExtendRange(BitWave& t, std::int32_t j) {
  if (t.f[t.lo] != 0 && t.lo > 0) {
    EnterWords(t, t.lo - t.unit, t.lo - 1, j);
    t.lo -= t.unit;
  }
  if (t.f[t.hi] != 0 && t.hi + 1 < t.m.words) {
    EnterWords(t, t.hi + 1, t.hi + t.unit, j);
    t.hi += t.unit;
  }
}

// The frontier cells of word w that end the scan: beside the tank, in
// column MapWidth or in row MapHeight.
Word EndingCells(const BitWave& t, std::int32_t w) {
  const BitWaveMap& m = t.m;
  Word ending = m.row_edge;
  const std::int64_t edge_col = static_cast<std::int64_t>(m.width) * m.lane_bits;
  if (edge_col / 64 == w) ending |= (m.lane_bits == 64 ? ~Word{0} : (Word{1} << m.lane_bits) - 1) << (edge_col % 64);
  for (const std::int64_t bit : t.beside) ending |= MaskIn(bit, w);
  return t.f[w] & ending;
}

bool ScanEnds(const BitWave& t, Word any) {
  if ((any & t.m.row_edge) != 0) return true;
  const std::int64_t edge_col = static_cast<std::int64_t>(t.m.width) * t.m.lane_bits;
  if (edge_col / 64 >= t.lo && edge_col / 64 <= t.hi && EndingCells(t, static_cast<std::int32_t>(edge_col / 64)))
    return true;
  for (const std::int64_t bit : t.beside) {
    if (bit < 0 || bit / 64 < t.lo || bit / 64 > t.hi) continue;
    if ((t.f[bit / 64] >> (bit % 64) & 1) != 0) return true;
  }
  return false;
}

// An 8 x 8 transpose of bytes across eight words: word i byte k goes to
// word k byte i.
void TransposeBytes(Word (&v)[8]) {
  for (int k = 0; k < 4; ++k) {
    const Word a = v[k], b = v[k + 4];
    v[k] = (a & 0x00000000FFFFFFFFull) | (b << 32);
    v[k + 4] = (b & 0xFFFFFFFF00000000ull) | (a >> 32);
  }
  for (int k : {0, 1, 4, 5}) {
    const Word a = v[k], b = v[k + 2];
    v[k] = (a & 0x0000FFFF0000FFFFull) | ((b << 16) & 0xFFFF0000FFFF0000ull);
    v[k + 2] = (b & 0xFFFF0000FFFF0000ull) | ((a >> 16) & 0x0000FFFF0000FFFFull);
  }
  for (int k : {0, 2, 4, 6}) {
    const Word a = v[k], b = v[k + 1];
    v[k] = (a & 0x00FF00FF00FF00FFull) | ((b << 8) & 0xFF00FF00FF00FF00ull);
    v[k + 1] = (b & 0xFF00FF00FF00FF00ull) | ((a >> 8) & 0x00FF00FF00FF00FFull);
  }
}

// An 8 x 8 transpose of bits within a word: byte r bit c goes to byte c bit r.
constexpr Word TransposeBits(Word x) {
  x = (x & 0xAA55AA55AA55AA55ull) | ((x & 0x00AA00AA00AA00AAull) << 7) | ((x >> 7) & 0x00AA00AA00AA00AAull);
  x = (x & 0xCCCC3333CCCC3333ull) | ((x & 0x0000CCCC0000CCCCull) << 14) | ((x >> 14) & 0x0000CCCC0000CCCCull);
  x = (x & 0xF0F0F0F00F0F0F0Full) | ((x & 0x00000000F0F0F0F0ull) << 28) | ((x >> 28) & 0x00000000F0F0F0F0ull);
  return x;
}

void XorBytes(std::uint8_t* cells, std::size_t size, std::size_t at, Word v) {
  if (at + 8 <= size) {
    Word old;
    std::memcpy(&old, cells + at, 8);
    old ^= v;
    std::memcpy(cells + at, &old, 8);
    return;
  }
  for (std::size_t i = 0; i < 8 && at + i < size; ++i) cells[at + i] ^= static_cast<std::uint8_t>(v >> (8 * i));
}

// Writes the distances of the reached cells over the marked grid, which
// holds 254 there: each byte gets distance XOR 254 XORed in.
void WriteDistances(const BitWave& t, ByteGrid& grid) {
  const BitWaveMap& m = t.m;
  std::uint8_t* cells = grid.data();
  const std::size_t size = grid.cell_count();
  const std::size_t stride = grid.stride();
  const std::int32_t last = t.hi < m.words - 1 ? t.hi : m.words - 1;
  for (std::int32_t w = t.lo; w <= last; ++w) {
    const Word reached = m.open[w] & ~m.unreached[w];
    if (reached == 0) continue;
    Word v[kPlanes];
    Word binary = 0;
    for (int k = kPlanes - 1; k >= 0; --k) {
      binary ^= m.planes[k][w];  // Gray to binary: each bit is the XOR of the bits above it
      const Word flip = (Word{kGridOpen} >> k & 1) != 0 ? ~Word{0} : 0;
      v[k] = (binary ^ flip) & reached;
    }
    TransposeBytes(v);
    for (int b = 0; b < 8; ++b) {
      const Word bytes = TransposeBits(v[b]);
      if (bytes == 0) continue;
      const std::int64_t bit = static_cast<std::int64_t>(w) * 64 + 8 * b;
      const auto col = static_cast<std::size_t>(bit / m.lane_bits);
      const auto row = static_cast<std::size_t>(bit % m.lane_bits + 1);
      XorBytes(cells, size, col * stride + row, bytes);
    }
  }
  // The tank's cell and the target are in the open mask but not distances.
  if (t.tank_inside) cells[static_cast<std::size_t>(t.tank_col) * stride + t.tank_row] = kGridTank;
  if (t.target_bit >= 0) {
    const auto col = static_cast<std::size_t>(t.target_bit / m.lane_bits);
    cells[col * stride + static_cast<std::size_t>(t.target_bit % m.lane_bits + 1)] = kGridTarget;
  }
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
    const Word ending = EndingCells(t, w);
    if (ending == 0) continue;
    first = static_cast<std::int64_t>(w) * 64 + std::countr_zero(ending);
    t.f[w] &= (ending & (~ending + 1)) - 1;
  }
  t.step(t.n, t.f, t.m.unreached, t.m.planes[std::countr_zero(static_cast<unsigned>(j + 1))], t.lo, t.hi,
         t.m.lane_bits);
  WriteDistances(t, grid);
  const auto col = static_cast<std::int32_t>(first / t.m.lane_bits);
  const auto row = static_cast<std::int32_t>(first % t.m.lane_bits + 1);
  // The tests of the literal scan in their order: right (reads beyond in
  // column MapWidth), left, down (reads beyond in row MapHeight), up.
  if (col == t.m.width) ThrowRunError(ErrorNumber::IndexOutOfRange);
  if (t.tank_inside && t.tank_row == row && (t.tank_col == col + 1 || t.tank_col == col - 1)) return j + 1;
  if (row == t.m.height) ThrowRunError(ErrorNumber::IndexOutOfRange);
  return j + 1;
}

int SpreadBitWave(BitWave& t, ByteGrid& grid) {
  if (t.target_bit < 0) return kMaxScans;  // no cell holds 0: nothing is ever expanded
  const auto target_word = static_cast<std::int32_t>(t.target_bit / 64);
  const std::int32_t first = target_word - target_word % t.unit;
  EnterWords(t, first, first + t.unit - 1, 0);
  t.lo = first;
  t.hi = first + t.unit - 1;
  t.f[target_word] = MaskIn(t.target_bit, target_word);
  ExtendRange(t, 0);
  Word any = t.f[target_word];
  for (std::int32_t j = 0; j < kMaxScans; ++j) {
    if (ScanEnds(t, any)) return EndScan(t, grid, j);
    any = t.step(t.n, t.f, t.m.unreached, t.m.planes[std::countr_zero(static_cast<unsigned>(j + 1))], t.lo, t.hi,
                 t.m.lane_bits);
    std::swap(t.f, t.n);
    // An empty scan stays empty: the remaining scans would change nothing.
    if (any == 0) break;
    if (j + 1 < kMaxScans) ExtendRange(t, j + 1);
  }
  WriteDistances(t, grid);
  return kMaxScans;
}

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
  MarkFromCopy(*marked, route, tank_col, tank_row, target);

  BitWave t{m, PortableStep(m.lane_bits), 1, m.front[0], m.front[1]};
#if defined(__x86_64__)
  if (wide) {
    t.step = BitWaveStepAvx2;
    t.unit = kWideWords;
  }
#else
  (void)wide;
#endif
  if (InsideMap(m.width, m.height, tank_col, tank_row)) {
    t.tank_inside = true;
    t.tank_col = tank_col;
    t.tank_row = tank_row;
    t.tank_bit = BitIndex(m.lane_bits, tank_col, tank_row);
    if (tank_col < m.width) t.beside[0] = BitIndex(m.lane_bits, tank_col + 1, tank_row);
    if (tank_col > 1) t.beside[1] = BitIndex(m.lane_bits, tank_col - 1, tank_row);
    if (tank_row < m.height) t.beside[2] = BitIndex(m.lane_bits, tank_col, tank_row + 1);
    if (tank_row > 1) t.beside[3] = BitIndex(m.lane_bits, tank_col, tank_row - 1);
  }
  if (InsideMap(m.width, m.height, target.Col, target.Row) && route.Grid.Get(target.Col, target.Row) == kGridTarget) {
    t.target_bit = BitIndex(m.lane_bits, target.Col, target.Row);
  }
  return SpreadBitWave(t, route.Grid);
}

}  // namespace

bool BitWaveWideAvailable() {
#if defined(__x86_64__)
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

int TraceRouteBitWave(World& world, i16 tank, const RouteTarget& target) {
  return TraceBitWave(world, tank, target, BitWaveWideAvailable());
}

int TraceRouteBitWavePortable(World& world, i16 tank, const RouteTarget& target) {
  return TraceBitWave(world, tank, target, false);
}

int TraceRouteBitWaveWide(World& world, i16 tank, const RouteTarget& target) {
  return TraceBitWave(world, tank, target, BitWaveWideAvailable());
}

}  // namespace vorlent
