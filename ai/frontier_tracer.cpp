// The frontier tracer, for every map size. It leaves exactly the grid, cell,
// scan count and error of the literal tracer, but its work follows the wave:
// each scan only
// visits the cells that hold the scan's value, kept as a list in column-major
// order so that cells are expanded in the same order as a full scan would
// find them. The marking comes from a copy of the marked map that is kept
// while Map and its sizes are unchanged.
#include <algorithm>
#include <new>
#include <vector>

#include "ai/marked_map.h"
#include "ai/trace_start.h"
#include "ai/tracers.h"
#include "world/geometry.h"

namespace vorlent {

namespace {

// A frontier cell as its offset in the grid, col * stride + row: sorting
// offsets gives column-major order, and a neighbour is a fixed offset away.
using CellOffset = std::uint32_t;

struct TraceScratch {
  // Every cell the wave has reached, scan after scan: the cells of scan j
  // directly follow those of scan j - 1. Used as a raw buffer whose size only
  // grows; a trace reaches at most every cell within 129 steps of the target.
  std::vector<CellOffset> reached;
};

// The core runs on one thread; the buffers keep their capacity between
// traces so that a trace in steady state allocates nothing.
TraceScratch& Scratch() {
  static TraceScratch scratch;
  return scratch;
}

// The grid during the wave, with the cells whose expansion reads beyond it:
// column MapWidth starts at edge_col, row MapHeight is row `height`.
struct WaveGrid {
  std::uint8_t* cells;
  std::uint32_t stride;
  std::uint32_t edge_col;  // offset of (MapWidth, 0)
  std::uint32_t height;
};

// Sets the open neighbours of the cell at `off` to `next` and appends them
// to `out`. Returns true when one of them will read beyond the grid when it
// is expanded: only a step right can reach column MapWidth and only a step
// down row MapHeight, as long as no expanded cell lies on either. A cell in
// row MapHeight has row 0 of the next column below it, which holds 0; the
// only other 0 is the target, so that test errs only at distance 1, on the
// safe side.
template <bool kTrackEdge>
inline bool SetOpenNeighbours(const WaveGrid& g, CellOffset off, std::uint8_t next, CellOffset*& out) {
  std::uint8_t* c = g.cells + off;
  const std::uint32_t stride = g.stride;
  bool edge = false;
  if (c[stride] == kGridOpen) {
    c[stride] = next;
    *out++ = off + stride;
    if constexpr (kTrackEdge) edge |= off + stride >= g.edge_col;
  }
  if (c[-static_cast<std::ptrdiff_t>(stride)] == kGridOpen) {
    c[-static_cast<std::ptrdiff_t>(stride)] = next;
    *out++ = off - stride;
  }
  if (c[1] == kGridOpen) {
    c[1] = next;
    *out++ = off + 1;
    if constexpr (kTrackEdge) edge |= c[2] == 0;
  }
  if (c[-1] == kGridOpen) {
    c[-1] = next;
    *out++ = off - 1;
  }
  return edge;
}

// Cells within kMaxScans steps of one cell, each step to a side neighbour.
constexpr std::size_t kMaxReached = 2 * kMaxScans * (kMaxScans + 1) + 1;

// Makes room for every cell one trace can reach.
CellOffset* ReserveReached(std::vector<CellOffset>& buffer, std::int32_t width, std::int32_t height) {
  const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t need = std::max<std::size_t>(std::min(cells, kMaxReached), 1);
  if (buffer.size() < need) buffer.resize(need);
  return buffer.data();
}

// Runs the wave scans j = 0..128 over a marked grid; returns the scan count.
// Raises 9 where the full scan would read past column MapWidth or row
// MapHeight, with the cells expanded before it already set. With
// kFarEdgeOpen false (no open cell in column MapWidth or row MapHeight) no
// wave can get there, and the scans skip watching for it. A copy for each,
// out of line: the test between them cost two instructions a scan, and a
// maze's scans have few cells each (docs/speed.md).
//
// The cells a scan sets do not depend on the order in which it expands its
// cells (every open neighbour of a cell holding j gets j + 1), so most scans
// expand their list as it comes. Only a scan that ends the trace, by touching
// the tank or by reading beyond the grid, leaves a result that depends on the
// order: that scan is sorted into column-major order and expanded with the
// full scan's tests in the full scan's order.
template <bool kFarEdgeOpen>
__attribute__((noinline)) int SpreadWave(ByteGrid& grid, std::int32_t tank_col, std::int32_t tank_row,
                                         std::uint32_t sides, const RouteTarget& target, TraceScratch& s) {
  const std::int32_t width = grid.max_col();
  const std::int32_t height = grid.max_row();
  const auto stride = static_cast<std::uint32_t>(grid.stride());
  const WaveGrid g{grid.data(), stride, static_cast<std::uint32_t>(width) * stride, static_cast<std::uint32_t>(height)};

  // The tank's side neighbours inside the map; the others, and all four when
  // the tank is outside, stand for a cell holding 253, which no scan expands.
  static constexpr std::uint8_t kNoNeighbour = kGridTank;
  const std::uint8_t* beside[4] = {&kNoNeighbour, &kNoNeighbour, &kNoNeighbour, &kNoNeighbour};
  if (sides != 0) {
    const std::uint8_t* t = g.cells + static_cast<std::size_t>(tank_col) * stride + static_cast<std::size_t>(tank_row);
    if ((sides & 1) != 0) beside[0] = t + stride;
    if ((sides & 2) != 0) beside[1] = t - stride;
    if ((sides & 4) != 0) beside[2] = t + 1;
    if ((sides & 8) != 0) beside[3] = t - 1;
  }

  // The scan's cells are [cells, end); the cells it sets go from end on.
  CellOffset* cells = ReserveReached(s.reached, width, height);
  CellOffset* end = cells;
  bool edge = false;  // a cell of the scan reads beyond the grid when expanded
  if (InsideMap(width, height, target.Col, target.Row) && g.cells[target.Col * stride + target.Row] == kGridTarget) {
    *end++ = static_cast<CellOffset>(target.Col) * stride + static_cast<CellOffset>(target.Row);
    edge = target.Col == width || target.Row == height;
  }
  for (std::int32_t j = 0; j < kMaxScans; ++j) {
    // An empty scan stays empty: the remaining scans would change nothing.
    if (cells == end) return kMaxScans;
    const auto next = static_cast<std::uint8_t>(j + 1);
    const std::size_t count = static_cast<std::size_t>(end - cells);
    CellOffset* out = end;
    const bool touches = *beside[0] == j || *beside[1] == j || *beside[2] == j || *beside[3] == j;
    bool next_edge = false;
    if (!touches && !edge) {
      for (std::size_t i = 0; i < count; ++i) next_edge |= SetOpenNeighbours<kFarEdgeOpen>(g, cells[i], next, out);
    } else {
      std::sort(cells, cells + count);
      for (std::size_t i = 0; i < count; ++i) {
        const CellOffset off = cells[i];
        const std::uint8_t* c = g.cells + off;
        if (off >= g.edge_col) ThrowRunError(ErrorNumber::IndexOutOfRange);  // first test reads column MapWidth + 1
        if (c[stride] == kGridTank || c[-static_cast<std::ptrdiff_t>(stride)] == kGridTank) return j + 1;
        if (off % stride == g.height)
          ThrowRunError(ErrorNumber::IndexOutOfRange);  // third test reads row MapHeight + 1
        if (c[1] == kGridTank || c[-1] == kGridTank) return j + 1;
        next_edge |= SetOpenNeighbours<true>(g, off, next, out);
      }
    }
    cells = end;
    end = out;
    edge = next_edge;
  }
  return kMaxScans;
}

}  // namespace

int TraceRouteFrontier(World& world, i16 tank, const RouteTarget& target) {
  const Tank& tnk = world.TankTable(tank);
  RouteRecord& route = world.RouteTable(tank);
  TraceScratch& s = Scratch();
  try {
    const MarkedMap* marked = RefreshMarkedMap(world);
    // Without the copy no far edge is known to be closed.
    const TraceStart start =
        TraceStartOf(world.MapWidth, world.MapHeight, tnk, marked == nullptr || marked->far_edge_open);
    if (marked != nullptr) {
      // The copy covers every cell of the grid, so no zero fill goes first.
      route.Grid.RecreateForOverwrite(world.MapWidth, world.MapHeight);
      MarkFromCopy(*marked, route, start.tank_col, start.tank_row, target);
    } else {
      route.Grid.Recreate(world.MapWidth, world.MapHeight);
      MarkGridChecked(world, route, start.tank_col, start.tank_row, target);
    }
    const std::uint32_t sides = SidesOnMap(start, world.MapWidth, world.MapHeight);
    // The record's fields as plain values: passed the record itself, the
    // compiler laid out the scans' loop otherwise, and a maze's traces ran
    // 1.6 to 3.3% more instructions.
    return start.far_edge_open ? SpreadWave<true>(route.Grid, start.tank_col, start.tank_row, sides, target, s)
                               : SpreadWave<false>(route.Grid, start.tank_col, start.tank_row, sides, target, s);
  } catch (const std::bad_alloc&) {
    // Only the first trace on a larger map can get here, sizing its buffer.
    ThrowRunError(ErrorNumber::OutOfMemory);
  }
}

}  // namespace vorlent
