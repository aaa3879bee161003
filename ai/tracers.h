// The route tracers and the choice between them, inside the library and for
// its tests, benchmarks and fuzz target. The game and the commands use
// route_trace.h.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ai/route_trace.h"
#include "ai/wave_bounds.h"

namespace vorlent {

// One trace as AI_Trace_Route describes it, without the error handler:
// returns the scan count (1..129) or raises the error. Every tracer leaves
// identical results.
using TraceRouteFn = int(World& world, i16 tank, const RouteTarget& target);

// Scans the whole grid for each wave value: the reference.
int TraceRouteLiteral(World& world, i16 tank, const RouteTarget& target);
// Visits only the cells of the wave's frontier: every map size.
int TraceRouteFrontier(World& world, i16 tank, const RouteTarget& target);
// The bit wave as ChooseTraceForm picks it for a CPU without AVX2 (plain),
// for one with AVX2 (avx2) and for one with AVX2 and GFNI, whose writer
// transposes bits in one instruction (gfni). Each runs the best form below
// it that this CPU has, so that gfni is what the game runs.
int TraceRoutePlain(World& world, i16 tank, const RouteTarget& target);
int TraceRouteAvx2(World& world, i16 tank, const RouteTarget& target);
int TraceRouteGfni(World& world, i16 tank, const RouteTarget& target);
// The traces of tanks first..last toward one target, in that order, as the
// avx2 and gfni tracers run them one by one: on the chessboard two at a
// time side by side (four with avx512). A trace that raises leaves every later tank's record
// as it was.
using TraceRoutesFn = void(World& world, i16 first, i16 last, const RouteTarget& target);
void TraceRoutesAvx2(World& world, i16 first, i16 last, const RouteTarget& target);
void TraceRoutesGfni(World& world, i16 first, i16 last, const RouteTarget& target);
// The gfni tracer with a frame's chessboard traces four at a time in 512-bit
// registers (avx512), on a CPU with AVX-512BW as well.
void TraceRoutesAvx512(World& world, i16 first, i16 last, const RouteTarget& target);
bool Avx2Available();
bool GfniAvailable();    // AVX2 and GFNI
bool Avx512Available();  // AVX2, GFNI, AVX-512F and AVX-512BW

// The forms of a trace. The bit-wave forms keep one bit per cell and run a
// whole scan with word operations; each takes maps of some sizes only.
enum class TraceForm {
  kFrontier,     // every map
  kPlainLanes,   // 64-bit words, a column in a lane: 15 or 31 rows, 256 to 512 grid cells
  kChessboard,   // AVX2, one colour expands into the other: 15 or 16 rows, up to 31 columns
  kAvx2Lanes,    // AVX2, a column in a lane: 7, 15 or 31 rows, up to 1,536 grid cells
  kAvx2Bits,     // AVX2, the grid's bits in order: other heights up to 62 rows, up to 1,536 grid cells
  kAvx2Columns,  // AVX2, a word per column: 32 to 64 rows beyond 1,536 grid cells
};

// The form for a map of width x height (MapWidth, MapHeight) on a CPU with
// or without AVX2. `marked`: the map has its full marked copy and the memory
// for its bit masks; without, the frontier tracer runs, whose checked
// marking raises where the literal one does. The one place that decides.
inline TraceForm ChooseTraceForm(std::int32_t width, std::int32_t height, bool avx2, bool marked = true) {
  if (!marked || width < bounds::kMinBitWaveSide || height < bounds::kMinBitWaveSide ||
      std::int64_t{width} * height < bounds::kMinBitWaveCells) {
    return TraceForm::kFrontier;
  }
  const std::int64_t stride = std::int64_t{height} + 1;  // grid rows 0..MapHeight
  const std::int64_t cells = stride * (std::int64_t{width} + 1);
  if (!avx2) {
    const bool lanes =
        (stride == 16 || stride == 32) && cells >= bounds::kMinPlainCells && cells <= bounds::kMaxPlainCells;
    return lanes ? TraceForm::kPlainLanes : TraceForm::kFrontier;
  }
  if (stride <= bounds::kMaxRegisterStride && cells <= bounds::kMaxRegisterCells) {
    if (bounds::IsChessboardStride(static_cast<std::int32_t>(stride)) && width + 1 <= bounds::kChessboardColumns) {
      return TraceForm::kChessboard;
    }
    if (bounds::IsLaneStride(static_cast<std::int32_t>(stride))) return TraceForm::kAvx2Lanes;
    return TraceForm::kAvx2Bits;
  }
  if (bounds::IsColumnHeight(height)) return TraceForm::kAvx2Columns;
  return TraceForm::kFrontier;
}

std::string_view TraceFormName(TraceForm form);

// Every tracer a user can pick but "auto", in the order of the options.
struct TracerEntry {
  std::string_view name;
  TraceRouteFn* trace;
  bool (*runnable)();        // whether this CPU can run it
  std::string_view needs;    // what the CPU needs for it, for the refusal
  TraceRoutesFn* trace_all;  // a frame's traces at once; null: `trace` one by one
};
std::span<const TracerEntry> Tracers();

}  // namespace vorlent
