// The bit wave's set-up, the same for every layout: the map's masks from its
// marked copy, the tank's and the target's cells, the kernel ChooseTraceForm
// picks, and the ending cell's verdict.
#include "ai/bit_wave.h"

#include <cstring>
#include <new>
#include <vector>

#include "ai/marked_map.h"
#include "ai/trace_start.h"
#include "ai/tracers.h"
#include "world/geometry.h"

namespace vorlent {

namespace {

constexpr std::size_t kPad = 4;  // a register of words on either side of each array

struct BitWaveState {
  bool valid = false;
  std::uint64_t generation = 0;
  std::vector<std::uint64_t> storage;
  WaveMasks m;
};

constexpr std::int32_t WholeRegisters(std::int64_t words) { return static_cast<std::int32_t>((words + 3) / 4 * 4); }

void SetBit(std::uint64_t* words, std::int64_t bit) { words[bit / 64] |= std::uint64_t{1} << (bit % 64); }

// Brings the masks up to date with the marked copy; false without memory.
bool RefreshMasks(const MarkedMap& marked, BitWaveState& s) {
  if (s.valid && s.generation == marked.generation) return true;
  s.valid = false;
  WaveMasks& m = s.m;
  m = WaveMasks{};
  m.width = marked.width;
  m.height = marked.height;
  m.stride = marked.height + 1;
  m.columns = marked.width + 1;
  m.edge_open = marked.far_edge_open;
  const std::int32_t words = WholeRegisters((static_cast<std::int64_t>(marked.cells.size()) + 63) / 64);
  m.words = words <= kRegisterBitWords && m.stride <= bounds::kMaxRegisterStride ? words : 0;
  m.column_words = bounds::IsColumnHeight(m.height) ? WholeRegisters(m.columns) : 0;
  const std::size_t bit_span = static_cast<std::size_t>(m.words) + 2 * kPad;
  const std::size_t column_span = static_cast<std::size_t>(m.column_words) + 2 * kPad;
  try {
    s.storage.assign(5 * bit_span + (4 + kPlanes) * column_span + 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::uint64_t* at = s.storage.data();
  while (reinterpret_cast<std::uintptr_t>(at) % 32 != 0) ++at;
  const auto carve = [&](std::size_t span) {
    std::uint64_t* array = at + kPad;
    at += span;
    return array;
  };
  std::uint64_t* open = carve(bit_span);
  std::uint64_t* edge = carve(bit_span);
  m.start = carve(bit_span);
  m.unreached = carve(bit_span);
  m.ending = carve(bit_span);
  std::uint64_t* column_open = carve(column_span);
  for (std::uint64_t*& work : m.column_work) work = carve(column_span);
  m.open = open;
  m.edge = edge;
  m.column_open = column_open;

  const bool chessboard = bounds::IsChessboardStride(m.stride) && m.columns <= kChessboardColumns;
  const std::int32_t board_shift = ChessboardRowShift(m.stride);
  for (std::size_t i = 0; i < marked.cells.size(); ++i) {
    if (marked.cells[i] != kGridOpen) continue;
    const auto col = static_cast<std::int32_t>(i / static_cast<std::size_t>(m.stride));
    const auto row = static_cast<std::int32_t>(i % static_cast<std::size_t>(m.stride));
    const bool far_edge = IsFarEdge(m.width, m.height, col, row);
    if (m.words > 0) {
      SetBit(open, static_cast<std::int64_t>(i));
      if (far_edge) SetBit(edge, static_cast<std::int64_t>(i));
    }
    if (chessboard) {
      const std::int32_t board_row = row - board_shift;
      const auto bit = static_cast<std::uint8_t>(1u << (board_row >> 1));
      m.chessboard.open[(col + board_row) & 1][col & 1][col >> 1] |= bit;
      if (far_edge) m.chessboard.edge[(col + board_row) & 1][col & 1][col >> 1] |= bit;
    }
    if (m.column_words > 0) column_open[col] |= std::uint64_t{1} << (row - 1);
  }
  s.generation = marked.generation;
  s.valid = true;
  return true;
}

// The instruction set a bit-wave trace runs with.
// kAvx512: kGfni, with a frame's chessboard traces four at a time.
enum class WaveSet { kPlain, kAvx2, kGfni, kAvx512 };

// The core runs on one thread; the masks keep their storage between maps.
BitWaveState& State() {
  static BitWaveState state;
  return state;
}

// A trace's start, with its tank's and target's bits in the grid's order
// (the tank's -1 when it is off the map).
struct TraceCells {
  TraceStart start;
  std::int64_t tank_bit, target_bit;
};
TraceCells CellsOf(const WaveMasks& m, const Tank& tank, const RouteTarget& target) {
  TraceCells c{TraceStartOf(m.width, m.height, tank, m.edge_open), -1, 0};
  if (c.start.tank_inside) c.tank_bit = std::int64_t{c.start.tank_col} * m.stride + c.start.tank_row;
  c.target_bit = std::int64_t{target.Col} * m.stride + target.Row;
  return c;
}

// The start of a wave in bit order (see WaveMasks); whether a cell ends a scan.
bool StartInBitOrder(WaveMasks& m, const TraceCells& c, std::uint32_t sides) {
  bool ending_open = c.start.far_edge_open;
  for (std::int32_t w = 0; w < m.words; ++w) {
    m.start[w] = 0;
    m.unreached[w] = m.open[w];
    m.ending[w] = m.edge[w];
  }
  SetBit(m.start, c.target_bit);
  m.unreached[c.target_bit / 64] &= ~(std::uint64_t{1} << (c.target_bit % 64));
  if (c.tank_bit < 0) return ending_open;
  m.unreached[c.tank_bit / 64] &= ~(std::uint64_t{1} << (c.tank_bit % 64));
  // Only an open cell is ever in a scan: a wall beside the tank ends none.
  // `sides` is SidesOnMap, written out in its order: right, left, down, up.
  const auto beside = [&](std::uint32_t side, std::int64_t bit) {
    if ((sides & side) == 0 || (m.open[bit / 64] >> (bit % 64) & 1) == 0) return;
    SetBit(m.ending, bit);
    ending_open = true;
  };
  beside(1, c.tank_bit + m.stride);
  beside(2, c.tank_bit - m.stride);
  beside(4, c.tank_bit + 1);
  beside(8, c.tank_bit - 1);
  return ending_open;
}

// After the wave wrote the grid: the tank's and the target's cells, and the
// scan count or the error by the cell that ended the wave.
[[gnu::always_inline]] inline int FinishTrace(RouteRecord& route, const WaveMasks& m, const TraceCells& c,
                                              const WaveEnd& end) {
  std::uint8_t* cells = route.Grid.data();
  const TraceStart& s = c.start;
  if (s.tank_inside) {
    cells[c.tank_bit] = kGridTank;
    route.CellX = static_cast<i16>(s.tank_col);
    route.CellY = static_cast<i16>(s.tank_row);
  }
  cells[c.target_bit] = kGridTarget;
  if (end.scan < 0) return kMaxScans;
  // The ending cell decides by the literal scan's tests in their order: right
  // (reads beyond in column MapWidth), left, down (reads beyond in row
  // MapHeight), up.
  if (end.col == m.width) ThrowRunError(ErrorNumber::IndexOutOfRange);
  if (s.tank_inside && s.tank_row == end.row && (s.tank_col == end.col + 1 || s.tank_col == end.col - 1))
    return end.scan + 1;
  if (end.row == m.height) ThrowRunError(ErrorNumber::IndexOutOfRange);
  return end.scan + 1;
}

int TraceBitWave(World& world, i16 tank, const RouteTarget& target, WaveSet set) {
  const bool avx2 = set != WaveSet::kPlain;
  // The sizes first; then the marked copy and its masks, without which only
  // the frontier tracer raises the literal errors.
  TraceForm form = ChooseTraceForm(world.MapWidth, world.MapHeight, avx2);
  if (form == TraceForm::kFrontier) return TraceRouteFrontier(world, tank, target);
  const Tank& tnk = world.TankTable(tank);
  RouteRecord& route = world.RouteTable(tank);
  BitWaveState& state = State();
  const MarkedMap* marked = RefreshMarkedMap(world);
  if (marked == nullptr || !RefreshMasks(*marked, state))
    form = ChooseTraceForm(world.MapWidth, world.MapHeight, avx2, false);
  if (form == TraceForm::kFrontier) return TraceRouteFrontier(world, tank, target);

  WaveMasks& m = state.m;
  route.Grid.RecreateForOverwrite(m.width, m.height);
  const TraceCells c = CellsOf(m, tnk, target);
  // The target is marked on an open cell that is not the tank's; elsewhere no
  // cell holds 0, nothing is ever expanded and all scans run.
  const bool target_open = InsideMap(m.width, m.height, target.Col, target.Row) &&
                           marked->cells[static_cast<std::size_t>(c.target_bit)] == kGridOpen &&
                           c.target_bit != c.tank_bit;
  if (!target_open) {
    MarkFromCopy(*marked, route, c.start.tank_col, c.start.tank_row, target);
    return kMaxScans;
  }
  // The chessboard's kernels take and give its board rows.
  const std::int32_t board_shift = form == TraceForm::kChessboard ? ChessboardRowShift(m.stride) : 0;
  WaveTrace wave{&m,
                 c.start.tank_inside ? c.start.tank_col : -1,
                 c.start.tank_inside ? c.start.tank_row - board_shift : -1,
                 target.Col,
                 target.Row - board_shift,
                 false,
                 GridBytes{marked->cells.data(), route.Grid.data(), route.Grid.cell_count()},
                 set >= WaveSet::kGfni,
                 SidesOnMap(c.start, m.width, m.height)};
  if (form == TraceForm::kPlainLanes || form == TraceForm::kAvx2Lanes || form == TraceForm::kAvx2Bits) {
    wave.ending_open = StartInBitOrder(m, c, wave.sides);
  }
  WaveEnd end;
  switch (form) {
#if defined(__x86_64__)
    case TraceForm::kChessboard: end = ChessboardWaveAvx2(wave); break;
    case TraceForm::kAvx2Lanes: end = LaneWaveAvx2(wave); break;
    case TraceForm::kAvx2Bits: end = BitOrderWaveAvx2(wave); break;
    case TraceForm::kAvx2Columns: end = ColumnWaveAvx2(wave); break;
#endif
    default: end = LaneWavePlain(wave); break;
  }
  end.row += board_shift;
  return FinishTrace(route, m, c, end);
}

// The traces of tanks first..last in that order. On the chessboard two of
// them run side by side; each one's grid is written, and its error raised,
// before the next one's record is touched, so that a trace that fails
// leaves every later tank's record as it was.
void TraceBitWaves(World& world, i16 first, i16 last, const RouteTarget& target, WaveSet set) {
  const auto one_by_one = [&](std::int32_t from) {
    for (std::int32_t t = from; t <= last; ++t) TraceBitWave(world, static_cast<i16>(t), target, set);
  };
#if defined(__x86_64__)
  if (set == WaveSet::kPlain || ChooseTraceForm(world.MapWidth, world.MapHeight, true) != TraceForm::kChessboard) {
    return one_by_one(first);
  }
  BitWaveState& state = State();
  const MarkedMap* marked = RefreshMarkedMap(world);
  if (marked == nullptr || !RefreshMasks(*marked, state)) return one_by_one(first);
  const WaveMasks& m = state.m;
  if (!InsideMap(m.width, m.height, target.Col, target.Row) ||
      marked->cells[static_cast<std::size_t>(std::int64_t{target.Col} * m.stride + target.Row)] != kGridOpen) {
    return one_by_one(first);
  }
  static ChessboardPairOut out;
  const std::int32_t board_shift = ChessboardRowShift(m.stride);  // the kernels take and give board rows
  const int most = set == WaveSet::kAvx512 ? 4 : 2;
  for (std::int32_t t = first; t <= last;) {
    // The tanks from t on that run side by side; a tank on the target's
    // cell has no wave and runs alone, in its turn.
    TraceCells cells[4];
    int lanes = 0;
    while (lanes < most && t + lanes <= last) {
      cells[lanes] = CellsOf(m, world.TankTable(static_cast<i16>(t + lanes)), target);
      if (cells[lanes].tank_bit == cells[lanes].target_bit) break;
      ++lanes;
    }
    if (lanes < 2) {
      TraceBitWave(world, static_cast<i16>(t), target, set);
      ++t;
      continue;
    }
    if (lanes == 3) lanes = 2;
    // Each lane's record field by field: the kernels read only these (and
    // the writer the grid, set below), and the lanes not run stay unset.
    WaveTrace waves[4];
    for (int lane = 0; lane < lanes; ++lane) {
      const TraceStart& start = cells[lane].start;
      WaveTrace& w = waves[lane];
      w.masks = &state.m;
      w.tank_col = start.tank_inside ? start.tank_col : -1;
      w.tank_row = start.tank_inside ? start.tank_row - board_shift : -1;
      w.target_col = target.Col;
      w.target_row = target.Row - board_shift;
      w.gfni = set >= WaveSet::kGfni;
    }
    if (lanes == 4) {
      ChessboardQuadAvx512(waves, out);
    } else {
      ChessboardPairAvx2(reinterpret_cast<const WaveTrace(&)[2]>(waves), out);
    }
    for (int lane = 0; lane < lanes; ++lane) {
      RouteRecord& route = world.RouteTable(static_cast<i16>(t + lane));
      route.Grid.RecreateForOverwrite(m.width, m.height);
      waves[lane].grid = GridBytes{marked->cells.data(), route.Grid.data(), route.Grid.cell_count()};
      WriteChessboardLaneAvx2(waves[lane], out, lane);
      WaveEnd end = out.end[lane];
      end.row += board_shift;
      FinishTrace(route, m, cells[lane], end);
    }
    t += lanes;
  }
#else
  one_by_one(first);
#endif
}

}  // namespace

int TraceRoutePlain(World& world, i16 tank, const RouteTarget& target) {
  return TraceBitWave(world, tank, target, WaveSet::kPlain);
}

int TraceRouteAvx2(World& world, i16 tank, const RouteTarget& target) {
  return TraceBitWave(world, tank, target, Avx2Available() ? WaveSet::kAvx2 : WaveSet::kPlain);
}

int TraceRouteGfni(World& world, i16 tank, const RouteTarget& target) {
  const WaveSet set = GfniAvailable() ? WaveSet::kGfni : Avx2Available() ? WaveSet::kAvx2 : WaveSet::kPlain;
  return TraceBitWave(world, tank, target, set);
}

void TraceRoutesAvx2(World& world, i16 first, i16 last, const RouteTarget& target) {
  TraceBitWaves(world, first, last, target, Avx2Available() ? WaveSet::kAvx2 : WaveSet::kPlain);
}

void TraceRoutesGfni(World& world, i16 first, i16 last, const RouteTarget& target) {
  const WaveSet set = GfniAvailable() ? WaveSet::kGfni : Avx2Available() ? WaveSet::kAvx2 : WaveSet::kPlain;
  TraceBitWaves(world, first, last, target, set);
}

void TraceRoutesAvx512(World& world, i16 first, i16 last, const RouteTarget& target) {
  if (!Avx512Available()) return TraceRoutesGfni(world, first, last, target);
  TraceBitWaves(world, first, last, target, WaveSet::kAvx512);
}

}  // namespace vorlent
