#include "ai/marked_map.h"

#include <cstring>
#include <new>

#include "ai/route_trace.h"
#include "world/column_major.h"
#include "world/geometry.h"
#include "world/open_cells.h"

namespace vorlent {

namespace {

// Maps of fewer cells copy: measured with ten grids a frame, the fill won at
// 1024 x 1024 (1.5 to 1.6 times the frames) and lost at 512 x 512 (0.83 to
// 0.93) and 256 x 256 (0.97), whose copies stay in the cache.
constexpr std::size_t kMinRunCells = std::size_t{1} << 20;
// The runs pay for themselves while they are few.
constexpr std::size_t kCellsPerRun = 64;

// The runs of bytes other than an open cell's, or none when there are too
// many for the fill to win.
void FindRuns(MarkedMap& marked) {
  marked.runs.clear();
  const std::vector<std::uint8_t>& cells = marked.cells;
  if (cells.size() < kMinRunCells) return;
  const std::size_t most = cells.size() / kCellsPerRun;
  for (std::size_t i = 0; i < cells.size();) {
    if (cells[i] == kGridOpen) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < cells.size() && cells[end] == cells[i]) ++end;
    if (marked.runs.size() == most) {
      marked.runs.clear();
      return;
    }
    marked.runs.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end - i), cells[i]});
    i = end;
  }
}

}  // namespace

void WriteMarked(const MarkedMap& marked, std::uint8_t* cells) {
  if (marked.runs.empty()) {
    std::memcpy(cells, marked.cells.data(), marked.cells.size());
    return;
  }
  std::memset(cells, kGridOpen, marked.cells.size());
  for (const MarkedMap::Run& run : marked.runs) {
    if (run.length <= 8) {
      for (std::uint32_t i = 0; i < run.length; ++i) cells[run.at + i] = run.value;
    } else {
      std::memset(cells + run.at, run.value, run.length);
    }
  }
}

const MarkedMap* RefreshMarkedMap(const World& world) {
  // The core runs on one thread; the copy keeps its capacity between maps.
  static MarkedMap marked;
  const std::int32_t width = world.MapWidth;
  const std::int32_t height = world.MapHeight;
  const ByteGrid& map = world.Map;
  if (width < 0 || height < 0) return nullptr;  // Recreate raises the error
  if (!map.exists() || map.max_col() < width || map.max_row() < height) return nullptr;
  if (marked.valid && marked.map_revision == map.revision() && marked.width == width && marked.height == height) {
    return &marked;
  }
  marked.valid = false;
  ++marked.generation;
  const std::size_t stride = static_cast<std::size_t>(height) + 1;
  try {
    marked.cells.assign(stride * (static_cast<std::size_t>(width) + 1), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (std::int32_t x = 1; x <= width; ++x) {
    const std::uint8_t* src = map.data() + static_cast<std::size_t>(x) * map.stride();
    std::uint8_t* dst = marked.cells.data() + static_cast<std::size_t>(x) * stride;
    for (std::int32_t y = 1; y <= height; ++y) dst[y] = IsBlockingTile(src[y]) ? kGridWall : kGridOpen;
  }
  marked.far_edge_open = AnyFarEdgeOpen(width, height, [&](std::int32_t col, std::int32_t row) {
    return marked.cells[ColumnMajorIndex(static_cast<std::size_t>(col), static_cast<std::size_t>(row), stride)] ==
           kGridOpen;
  });
  try {
    FindRuns(marked);
  } catch (const std::bad_alloc&) {
    marked.runs.clear();  // the copy still works
  }
  marked.valid = true;
  marked.map_revision = map.revision();
  marked.width = width;
  marked.height = height;
  return &marked;
}

bool FarEdgeOpen(const World& world) {
  if (const MarkedMap* marked = RefreshMarkedMap(world)) return marked->far_edge_open;
  return AnyFarEdgeOpen(world.MapWidth, world.MapHeight,
                        [&](std::int32_t col, std::int32_t row) { return IsOpenCell(world.Map, col, row); });
}

void MarkFromCopy(const MarkedMap& marked, RouteRecord& route, std::int32_t tank_col, std::int32_t tank_row,
                  const RouteTarget& target) {
  ByteGrid& grid = route.Grid;
  std::uint8_t* cells = grid.data();
  WriteMarked(marked, cells);
  const std::size_t stride = grid.stride();
  if (InsideMap(marked.width, marked.height, tank_col, tank_row)) {
    cells[ColumnMajorIndex(static_cast<std::size_t>(tank_col), static_cast<std::size_t>(tank_row), stride)] = kGridTank;
    route.CellX = static_cast<i16>(tank_col);
    route.CellY = static_cast<i16>(tank_row);
  }
  if (InsideMap(marked.width, marked.height, target.Col, target.Row)) {
    std::uint8_t& cell =
        cells[ColumnMajorIndex(static_cast<std::size_t>(target.Col), static_cast<std::size_t>(target.Row), stride)];
    if (cell == kGridOpen) cell = kGridTarget;
  }
}

void MarkGridChecked(const World& world, RouteRecord& route, std::int32_t tank_col, std::int32_t tank_row,
                     const RouteTarget& target) {
  ByteGrid& grid = route.Grid;
  const std::int32_t width = world.MapWidth;
  const std::int32_t height = world.MapHeight;
  for (std::int32_t x = 1; x <= width; ++x) {
    for (std::int32_t y = 1; y <= height; ++y) {
      // The tank's cell is tested before Map is read, so it is 253 even on a
      // wall and even where Map has no such cell.
      if (x == tank_col && y == tank_row) {
        grid.Set(x, y, kGridTank);
        route.CellX = static_cast<i16>(x);
        route.CellY = static_cast<i16>(y);
      } else if (IsBlockingTile(world.Map.Get(x, y))) {
        grid.Set(x, y, kGridWall);
      } else if (x == target.Col && y == target.Row) {
        grid.Set(x, y, kGridTarget);
      } else {
        grid.Set(x, y, kGridOpen);
      }
    }
  }
}

}  // namespace vorlent
