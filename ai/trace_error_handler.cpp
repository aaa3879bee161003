#include "ai/route_trace.h"

namespace vorlent {

std::string TraceErrorReport(const RunError& error) {
  return "Error " + std::to_string(error.code()) + ": " + error.description() +
         "\r\nModule: mdlAI\r\nProc: AI_Trace_Route";
}

int TraceRouteHandled(World& world, Platform& platform, i16 tank, const RouteTarget& target, TraceRouteFn* trace) {
  try {
    return trace(world, tank, target);
  } catch (const RunError& error) {
    // The tracer's own handler: report, then end the program at once.
    platform.MessageBox(TraceErrorReport(error));
    platform.EndProgram(&error);
  }
  return 0;  // not reached: EndProgram does not return
}

void AI_Trace_Route(World& world, Platform& platform, i16 tank, const RouteTarget& target) {
  TraceRouteHandled(world, platform, tank, target);
}

}  // namespace vorlent
