// Route tracing of the opponent AI (module mdlAI): a wave spread from the
// target cell over the tile grid until it touches the tank's cell.
#pragma once

#include <string>

#include "world/platform.h"
#include "world/world.h"

namespace vorlent {

// Grid codes after a trace.
inline constexpr std::uint8_t kGridTarget = 0;
inline constexpr std::uint8_t kGridTank = 253;
inline constexpr std::uint8_t kGridOpen = 254;
inline constexpr std::uint8_t kGridWall = 255;
inline constexpr int kMaxScans = 129;
// The codes between the target and the tank: a cell's distance, 1..129.
constexpr bool IsGridDistance(std::uint8_t code) { return code >= 1 && code <= kMaxScans; }

// One trace of tank `tank` (1..12) toward `target` (column, row), stored in
// RouteTable(tank): Grid re-created with the ranges of Map, CellX/CellY set
// when the tank's cell (truncating form) lies inside the map. Returns the
// number of wave scans run, 1..129. Raises index out of range (9) for a bad
// tank index, negative map sizes, a missing or too small Map, or a wave that
// reads beyond column MapWidth or row MapHeight; out of memory (7) when the
// grid cannot be allocated. All implementations leave identical results.
using TraceRouteFn = int(World& world, i16 tank, const RouteTarget& target);

// Scans the whole grid for each wave value: the reference implementation.
int TraceRouteLiteral(World& world, i16 tank, const RouteTarget& target);
// Follows the wave's frontier: the implementation the game runs. It keeps a
// marked copy of Map keyed on Map.revision(), so Map must change only through
// ByteGrid's own writes (Set, Recreate, Clear). No heap allocation once its
// buffers and the grid have their sizes.
int TraceRouteFast(World& world, i16 tank, const RouteTarget& target);
// Keeps the wave as one bit per cell and spreads a whole scan with word
// operations: the implementation the game runs. Maps taller than 64 rows,
// maps narrower than 5 cells or of fewer than 72, and the cases without a
// full marked copy of Map, go to TraceRouteFast; the same conditions on Map
// apply. It runs the wide form (AVX2) when the CPU has it and the whole map
// fits its registers (at most 62 rows and 1,536 grid cells; maps of 15 rows
// and up to 31 columns, the default map among them, as a chessboard: each
// scan expands one colour into the other), the wide column wave
// (TraceRouteColumnWaveWide) for other maps of 32 to 64 rows; without AVX2
// the plain 64-bit form on maps of 15 or 31 rows with 256 to 512 grid
// cells; and the frontier tracer otherwise, which measured faster there.
// TraceRouteBitWavePortable always runs the plain form, and
// TraceRouteBitWaveWide the wide one where BitWaveWideAvailable() (the plain
// one elsewhere).
int TraceRouteBitWave(World& world, i16 tank, const RouteTarget& target);
int TraceRouteBitWavePortable(World& world, i16 tank, const RouteTarget& target);
int TraceRouteBitWaveWide(World& world, i16 tank, const RouteTarget& target);
bool BitWaveWideAvailable();
// The bit wave with one 64-bit word per column, for maps of up to 64 rows
// (taller ones go to TraceRouteFast; the same conditions on Map apply):
// TraceRouteColumnWavePortable in plain words, TraceRouteColumnWaveWide with
// AVX2 where BitWaveWideAvailable() (in plain words elsewhere).
int TraceRouteColumnWavePortable(World& world, i16 tank, const RouteTarget& target);
int TraceRouteColumnWaveWide(World& world, i16 tank, const RouteTarget& target);

// The tracer the game runs: AI_Trace_Route's work, with the error handler
// of module mdlAI: any error is shown in a message box (TraceErrorReport)
// and then the program ends with status 3 through the platform.
void AI_Trace_Route(World& world, Platform& platform, i16 tank, const RouteTarget& target);
// AI_Trace_Route with the scan count, for the command line; `trace` is the
// implementation to run under the handler.
int TraceRouteHandled(World& world, Platform& platform, i16 tank, const RouteTarget& target,
                      TraceRouteFn* trace = TraceRouteBitWave);

// "Error 9: <description>\r\nModule: mdlAI\r\nProc: AI_Trace_Route"
std::string TraceErrorReport(const RunError& error);

}  // namespace vorlent
