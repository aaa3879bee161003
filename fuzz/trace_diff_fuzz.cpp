// Every route tracer of the list (frontier, plain, and avx2, gfni and avx512
// where the CPU has them) against the literal one, trace by trace and, for
// the tracers that take a frame's traces at once, a frame's tanks 3 to 12.
// The bytes decode into a map (0 to 40 columns and 0 to 80 rows, or up to
// 300 columns of 32 to 64 rows; open, walled, ringed, a winding corridor or
// of any tile codes), a tank and a target that may lie inside or outside it,
// and a few changes between traces; every tracer runs on its own copy of the
// same world and any difference of scan count, error, grid or cell aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "ai/tracers.h"
#include "fuzz/finding.h"
#include "sim/frame_step.h"
#include "world/geometry.h"

const char* const vorlent::fuzz::kTarget = "trace_diff_fuzz";

namespace {

using vorlent::CellStart;
using vorlent::i16;
using vorlent::kTilePixels;
using vorlent::RouteTarget;
using vorlent::World;

using vorlent::fuzz::Finding;

// What one trace left: its scan count or its error.
struct Outcome {
  int scans = 0;
  std::optional<int> error;
  std::string description;
};

Outcome Trace(vorlent::TraceRouteFn* trace, World& world, i16 tank, const RouteTarget& target) {
  Outcome out;
  try {
    out.scans = trace(world, tank, target);
  } catch (const vorlent::RunError& e) {
    out.error = e.code();
    out.description = e.description();
  }
  return out;
}

i16 Coordinate(FuzzedDataProvider& in, int cells) {
  // Mostly a pixel in or near the map; sometimes any 16-bit value.
  if (in.ConsumeIntegralInRange(0, 7) == 0) return in.ConsumeIntegral<i16>();
  const int cell = in.ConsumeIntegralInRange(-2, cells + 2);
  constexpr int kHalf = kTilePixels / 2;
  return static_cast<i16>(CellStart(cell) + kHalf + in.ConsumeIntegralInRange(-kHalf, kHalf - 1));
}

i16 Cell(FuzzedDataProvider& in, int cells) {
  if (in.ConsumeIntegralInRange(0, 7) == 0) return in.ConsumeIntegral<i16>();
  return static_cast<i16>(in.ConsumeIntegralInRange(-1, cells + 2));
}

std::uint8_t Tile(FuzzedDataProvider& in, int style, int col, int row, int width, int height) {
  switch (style) {
    case 0: return 0;  // no walls
    case 1: return in.ConsumeBool() ? vorlent::kStoneTile : 0;
    case 2:  // ringed, open inside
      return col == 1 || row == 1 || col == width || row == height ? vorlent::kHardWallTile : 0;
    case 3:
      return (col == width || row == height || in.ConsumeIntegralInRange(0, 3) == 0) ? vorlent::kFirstBrickTile : 1;
    case 4:  // one corridor winding through every other column: long distances
      return col % 2 == 0 && row != (col % 4 == 0 ? 1 : height) ? vorlent::kLastBrickTile : 0;
    default: return in.ConsumeIntegral<std::uint8_t>();  // any code, walls are 3..7
  }
}

void BuildMap(FuzzedDataProvider& in, World& world) {
  // Now and then a map of the column wave's own sizes: 32 to 64 rows, up to
  // 300 columns.
  const bool columns = in.ConsumeIntegralInRange(0, 3) == 0;
  const int width = in.ConsumeIntegralInRange(0, columns ? 300 : 40);
  const int height = columns ? in.ConsumeIntegralInRange(32, 64) : in.ConsumeIntegralInRange(0, 80);
  const int style = in.ConsumeIntegralInRange(0, 5);
  world.Map.Recreate(width, height);
  for (int c = 1; c <= width; ++c)
    for (int r = 1; r <= height; ++r) world.Map.Set(c, r, Tile(in, style, c, r, width, height));
  world.MapWidth = static_cast<i16>(width);
  world.MapHeight = static_cast<i16>(height);
  // What a failed load can leave: no Map, or sizes that disagree with it.
  switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0: world.Map.Clear(); break;
    case 1: world.MapWidth = static_cast<i16>(width + in.ConsumeIntegralInRange(-3, 3)); break;
    case 2: world.MapHeight = static_cast<i16>(height + in.ConsumeIntegralInRange(-3, 3)); break;
    default: break;
  }
}

void ExpectSame(const World& fast, const World& literal, i16 tank, const Outcome& f, const Outcome& l, int step,
                const char* name) {
  const std::string at = std::string(" (") + name + ", trace " + std::to_string(step) + ")";
  if (f.error != l.error || f.description != l.description)
    Finding("errors differ: fast " + std::to_string(f.error.value_or(0)) + ", literal " +
            std::to_string(l.error.value_or(0)) + at);
  if (!f.error && f.scans != l.scans)
    Finding("scan counts differ: fast " + std::to_string(f.scans) + ", literal " + std::to_string(l.scans) + at);
  if (tank < 1 || tank > vorlent::kTanks) return;
  const vorlent::RouteRecord& a = fast.RouteTable(tank);
  const vorlent::RouteRecord& b = literal.RouteTable(tank);
  if (a.CellX != b.CellX || a.CellY != b.CellY) Finding("cells differ" + at);
  if (a.Grid.exists() != b.Grid.exists()) Finding("one grid exists, the other not" + at);
  if (!a.Grid.exists()) return;
  if (a.Grid.max_col() != b.Grid.max_col() || a.Grid.max_row() != b.Grid.max_row()) Finding("grid ranges differ" + at);
  for (int c = 0; c <= a.Grid.max_col(); ++c)
    for (int r = 0; r <= a.Grid.max_row(); ++r)
      if (a.Grid.Get(c, r) != b.Grid.Get(c, r))
        Finding("grids differ at " + std::to_string(c) + "," + std::to_string(r) + ": fast " +
                std::to_string(a.Grid.Get(c, r)) + ", literal " + std::to_string(b.Grid.Get(c, r)) + at);
}

// The tracers under test, each with its own world.
struct Contender {
  const char* name;
  vorlent::TraceRouteFn* trace;
  vorlent::TraceRoutesFn* trace_all;
  World world;
};

// The traced tanks as a frame traces them: tank by tank with `trace`, or at
// once with `trace_all`, until one raises.
Outcome Frame(vorlent::TraceRouteFn* trace, vorlent::TraceRoutesFn* trace_all, World& world,
              const RouteTarget& target) {
  Outcome out;
  try {
    if (trace_all != nullptr) {
      trace_all(world, vorlent::kFirstTracedTank, vorlent::kTanks, target);
    } else {
      for (i16 t = vorlent::kFirstTracedTank; t <= vorlent::kTanks; ++t) trace(world, t, target);
    }
  } catch (const vorlent::RunError& e) {
    out.error = e.code();
    out.description = e.description();
  }
  return out;
}

// A change between traces, made the same way to every world.
void Change(FuzzedDataProvider& in, World& literal, Contender* contenders, int count) {
  const int cells = literal.MapWidth > literal.MapHeight ? literal.MapWidth : literal.MapHeight;
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: {  // one tile
      const int c = in.ConsumeIntegralInRange(1, 300), r = in.ConsumeIntegralInRange(1, 80);
      const auto tile = in.ConsumeIntegral<std::uint8_t>();
      if (literal.Map.InRange(c, r)) {
        literal.Map.Set(c, r, tile);
        for (int k = 0; k < count; ++k) contenders[k].world.Map.Set(c, r, tile);
      }
      break;
    }
    case 1: {  // move a tank
      const i16 tank = static_cast<i16>(in.ConsumeIntegralInRange(1, vorlent::kTanks));
      literal.TankTable(tank).X = Coordinate(in, cells);
      literal.TankTable(tank).Y = Coordinate(in, cells);
      for (int k = 0; k < count; ++k) contenders[k].world.TankTable(tank) = literal.TankTable(tank);
      break;
    }
    case 2:  // a new map
      BuildMap(in, literal);
      for (int k = 0; k < count; ++k) {
        World& w = contenders[k].world;
        w.Map = literal.Map;
        w.MapWidth = literal.MapWidth;
        w.MapHeight = literal.MapHeight;
      }
      break;
    default: break;  // the same world again
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  World literal;
  BuildMap(in, literal);
  const int cells = literal.MapWidth > literal.MapHeight ? literal.MapWidth : literal.MapHeight;
  for (i16 t = 1; t <= vorlent::kTanks; ++t) {
    literal.TankTable(t).X = Coordinate(in, cells);
    literal.TankTable(t).Y = Coordinate(in, cells);
  }
  static Contender contenders[8];
  int count = 0;
  for (const vorlent::TracerEntry& tracer : vorlent::Tracers()) {
    if (tracer.trace == &vorlent::TraceRouteLiteral || !tracer.runnable()) continue;
    if (count == static_cast<int>(std::size(contenders))) Finding("more tracers than contenders");
    contenders[count++] = {tracer.name.data(), tracer.trace, tracer.trace_all, literal};
  }
  for (int step = 1; step <= 4 && in.remaining_bytes() > 0; ++step) {
    // Mostly a valid tank index; now and then one just outside 1..kTanks.
    const i16 tank = in.ConsumeIntegralInRange(0, 15) == 0
                         ? static_cast<i16>(in.ConsumeIntegralInRange(-1, vorlent::kTanks + 2))
                         : static_cast<i16>(in.ConsumeIntegralInRange(1, vorlent::kTanks));
    const RouteTarget target{Cell(in, cells), Cell(in, cells)};
    if (in.ConsumeIntegralInRange(0, 3) == 0) {
      // A frame: the first error, and every tank's record.
      const Outcome l = Frame(vorlent::TraceRouteLiteral, nullptr, literal, target);
      for (int c = 0; c < count; ++c) {
        Contender& contender = contenders[c];
        const Outcome f = Frame(contender.trace, contender.trace_all, contender.world, target);
        for (i16 t = 1; t <= vorlent::kTanks; ++t) ExpectSame(contender.world, literal, t, f, l, step, contender.name);
      }
      Change(in, literal, contenders, count);
      continue;
    }
    const Outcome l = Trace(vorlent::TraceRouteLiteral, literal, tank, target);
    for (int c = 0; c < count; ++c) {
      Contender& contender = contenders[c];
      const Outcome f = Trace(contender.trace, contender.world, tank, target);
      ExpectSame(contender.world, literal, tank, f, l, step, contender.name);
    }
    Change(in, literal, contenders, count);
  }
  return 0;
}
