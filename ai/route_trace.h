// Route tracing of the opponent AI (module mdlAI): a wave spread from the
// target cell over the tile grid until it touches the tank's cell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
// RouteTable(tank), with the error handler of module mdlAI: any error is
// shown in a message box (TraceErrorReport) and then the program ends with
// status 3 through the platform. Map must change only through ByteGrid's own
// writes (Set, Recreate, Clear): the tracers keep a marked copy of it keyed
// on its revision.
void AI_Trace_Route(World& world, Platform& platform, i16 tank, const RouteTarget& target);
// The same, with the number of wave scans run (1..129), for the commands.
int TraceRouteHandled(World& world, Platform& platform, i16 tank, const RouteTarget& target);
// AI_Trace_Route of tanks first..last in that order, as the frame step runs
// them: the first trace that fails is reported and ends the program, with
// the records of the tanks after it as they were.
void AI_Trace_Routes(World& world, Platform& platform, i16 first, i16 last, const RouteTarget& target);

// Whether an open cell lies in column MapWidth or row MapHeight, where a
// wave that expands it reads beyond the grid and the trace ends with error 9.
bool FarEdgeOpen(const World& world);

// "Error 9: <description>\r\nModule: mdlAI\r\nProc: AI_Trace_Route"
std::string TraceErrorReport(const RunError& error);

// The tracer the two calls above run, by name: "auto" (the default: the
// one the game picks for the map and the CPU), "literal", "frontier",
// "plain", "avx2", "gfni" or "avx512". Every tracer leaves the same results; only the
// time differs. False with `error` when the tracer is not taken (an unknown
// name, a form the CPU lacks the instructions for); the one in use stays.
bool UseTracer(std::string_view name, std::string& error);
// The name last taken by UseTracer, "auto" before.
std::string_view TracerInUse();
// The tracer "auto" runs on this CPU: "avx512", "gfni", "avx2" or "plain".
std::string_view AutoTracer();
// The names UseTracer takes on this CPU, "auto" left out, the reference
// ("literal") first.
std::vector<std::string_view> RunnableTracers();
// Every name UseTracer takes but "auto", as a list in words: "literal,
// frontier, plain, avx2, gfni or avx512".
std::string TracerNameList();

}  // namespace vorlent
