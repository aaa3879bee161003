// The tracer the game runs. It leaves exactly the grid, cell, scan count and
// error of the literal tracer, but its work follows the wave: each scan only
// visits the cells that hold the scan's value, kept as a list in column-major
// order so that cells are expanded in the same order as a full scan would
// find them. The marking comes from a copy of the marked map that is kept
// while Map and its sizes are unchanged.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ai/route_trace.h"
#include "ai/trace_marking.h"
#include "world/geometry.h"

namespace vorlent {

namespace {

// A frontier cell as (column << 16) | row: sorting these keys gives
// column-major order, and a neighbour is a fixed offset away.
using CellKey = std::uint32_t;
constexpr CellKey kColumnStep = 1u << 16;
constexpr CellKey Key(std::int32_t col, std::int32_t row) {
  return (static_cast<CellKey>(col) << 16) | static_cast<CellKey>(row);
}

// Map marked without tank and target: walls 255, open cells 254, column 0
// and row 0 zero; laid out like the grid (stride MapHeight + 1).
struct MarkedMap {
  bool valid = false;
  std::uint64_t map_revision = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> cells;
};

struct TraceScratch {
  MarkedMap marked;
  std::vector<CellKey> frontier;
  // Cells set in one scan, by the neighbour test that set them; each list is
  // in column-major order because the frontier is.
  std::vector<CellKey> right, left, down, up, merged_x, merged_y;
};

// The core runs on one thread; the buffers keep their capacity between
// traces so that a trace in steady state allocates nothing.
TraceScratch& Scratch() {
  static TraceScratch scratch;
  return scratch;
}

// Brings the marked copy up to date with Map. False when Map does not cover
// MapWidth x MapHeight (the checked marking must then raise at the right
// cell) or when there is no memory for the copy.
bool RefreshMarkedMap(const World& world, MarkedMap& marked) {
  const std::int32_t width = world.MapWidth;
  const std::int32_t height = world.MapHeight;
  const ByteGrid& map = world.Map;
  if (!map.exists() || map.max_col() < width || map.max_row() < height) return false;
  if (marked.valid && marked.map_revision == map.revision() && marked.width == width && marked.height == height) {
    return true;
  }
  marked.valid = false;
  const std::size_t stride = static_cast<std::size_t>(height) + 1;
  try {
    marked.cells.assign(stride * (static_cast<std::size_t>(width) + 1), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::int32_t x = 1; x <= width; ++x) {
    const std::uint8_t* src = map.data() + static_cast<std::size_t>(x) * map.stride();
    std::uint8_t* dst = marked.cells.data() + static_cast<std::size_t>(x) * stride;
    for (std::int32_t y = 1; y <= height; ++y) dst[y] = IsBlockingTile(src[y]) ? kGridWall : kGridOpen;
  }
  marked.valid = true;
  marked.map_revision = map.revision();
  marked.width = width;
  marked.height = height;
  return true;
}

// The marking rules applied to the copy: the tank's cell wins over a wall and
// the target, a wall wins over the target.
void MarkFromCopy(const MarkedMap& marked, RouteRecord& route, std::int32_t tank_col, std::int32_t tank_row,
                  const RouteTarget& target) {
  ByteGrid& grid = route.Grid;
  std::uint8_t* cells = grid.data();
  std::memcpy(cells, marked.cells.data(), marked.cells.size());
  const std::size_t stride = grid.stride();
  if (InsideMap(marked.width, marked.height, tank_col, tank_row)) {
    cells[static_cast<std::size_t>(tank_col) * stride + static_cast<std::size_t>(tank_row)] = kGridTank;
    route.CellX = static_cast<i16>(tank_col);
    route.CellY = static_cast<i16>(tank_row);
  }
  if (InsideMap(marked.width, marked.height, target.Col, target.Row)) {
    std::uint8_t& cell = cells[static_cast<std::size_t>(target.Col) * stride + static_cast<std::size_t>(target.Row)];
    if (cell == kGridOpen) cell = kGridTarget;
  }
}

void MergeSorted(const std::vector<CellKey>& a, const std::vector<CellKey>& b, std::vector<CellKey>& out) {
  out.resize(a.size() + b.size());
  std::merge(a.begin(), a.end(), b.begin(), b.end(), out.begin());
}

// Runs the wave scans j = 0..128 over a marked grid; returns the scan count.
// Raises 9 where the full scan would read past column MapWidth or row
// MapHeight, with the cells expanded before it already set.
int SpreadWave(ByteGrid& grid, const RouteTarget& target, TraceScratch& s) {
  const std::int32_t width = grid.max_col();
  const std::int32_t height = grid.max_row();
  const auto stride = static_cast<std::ptrdiff_t>(grid.stride());
  std::uint8_t* cells = grid.data();

  s.frontier.clear();
  if (InsideMap(width, height, target.Col, target.Row) &&
      cells[target.Col * stride + target.Row] == kGridTarget) {
    s.frontier.push_back(Key(target.Col, target.Row));
  }
  for (std::int32_t j = 0; j < kMaxScans; ++j) {
    // An empty frontier stays empty: the remaining scans would change nothing.
    if (s.frontier.empty()) return kMaxScans;
    const auto next = static_cast<std::uint8_t>(j + 1);
    s.right.clear();
    s.left.clear();
    s.down.clear();
    s.up.clear();
    for (const CellKey key : s.frontier) {
      const auto x = static_cast<std::int32_t>(key >> 16);
      const auto y = static_cast<std::int32_t>(key & 0xFFFF);
      std::uint8_t* c = cells + x * stride + y;
      if (x == width) ThrowRunError(ErrorNumber::IndexOutOfRange);  // first test reads column MapWidth + 1
      if (c[stride] == kGridTank || c[-stride] == kGridTank) return j + 1;
      if (y == height) ThrowRunError(ErrorNumber::IndexOutOfRange);  // third test reads row MapHeight + 1
      if (c[1] == kGridTank || c[-1] == kGridTank) return j + 1;
      if (c[stride] == kGridOpen) {
        c[stride] = next;
        s.right.push_back(key + kColumnStep);
      }
      if (c[-stride] == kGridOpen) {
        c[-stride] = next;
        s.left.push_back(key - kColumnStep);
      }
      if (c[1] == kGridOpen) {
        c[1] = next;
        s.down.push_back(key + 1);
      }
      if (c[-1] == kGridOpen) {
        c[-1] = next;
        s.up.push_back(key - 1);
      }
    }
    MergeSorted(s.right, s.left, s.merged_x);
    MergeSorted(s.down, s.up, s.merged_y);
    MergeSorted(s.merged_x, s.merged_y, s.frontier);
  }
  return kMaxScans;
}

}  // namespace

int TraceRouteFast(World& world, i16 tank, const RouteTarget& target) {
  const Tank& tnk = world.TankTable(tank);
  RouteRecord& route = world.RouteTable(tank);
  route.Grid.Recreate(world.MapWidth, world.MapHeight);
  const std::int32_t tank_col = TruncCell(tnk.X);
  const std::int32_t tank_row = TruncCell(tnk.Y);
  TraceScratch& s = Scratch();
  try {
    if (RefreshMarkedMap(world, s.marked)) {
      MarkFromCopy(s.marked, route, tank_col, tank_row, target);
    } else {
      MarkGridChecked(world, route, tank_col, tank_row, target);
    }
    return SpreadWave(route.Grid, target, s);
  } catch (const std::bad_alloc&) {
    // Only a frontier that outgrows its buffers can get here.
    ThrowRunError(ErrorNumber::OutOfMemory);
  }
}

}  // namespace vorlent
