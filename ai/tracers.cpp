// The choice of a trace's form, the list of tracers, the tracer the game
// runs and its error handler.
#include "ai/tracers.h"

#include <array>

namespace vorlent {

namespace {

bool Always() { return true; }

constexpr std::array<TracerEntry, 6> kTracers{{
    {"literal", &TraceRouteLiteral, &Always, "", nullptr},
    {"frontier", &TraceRouteFrontier, &Always, "", nullptr},
    {"plain", &TraceRoutePlain, &Always, "", nullptr},
    {"avx2", &TraceRouteAvx2, &Avx2Available, "AVX2", &TraceRoutesAvx2},
    {"gfni", &TraceRouteGfni, &GfniAvailable, "AVX2 and GFNI", &TraceRoutesGfni},
    {"avx512", &TraceRouteGfni, &Avx512Available, "AVX2, GFNI and AVX-512BW", &TraceRoutesAvx512},
}};

// The tracer the game runs; null for "auto", which is the avx512 one: the
// best form this CPU has.
TraceRouteFn* g_picked = nullptr;
TraceRoutesFn* g_picked_all = nullptr;
std::string_view g_picked_name = "auto";

}  // namespace

std::string_view TraceFormName(TraceForm form) {
  switch (form) {
    case TraceForm::kFrontier: return "frontier";
    case TraceForm::kPlainLanes: return "plain lanes";
    case TraceForm::kChessboard: return "chessboard";
    case TraceForm::kAvx2Lanes: return "avx2 lanes";
    case TraceForm::kAvx2Bits: return "avx2 bits";
    case TraceForm::kAvx2Columns: return "avx2 columns";
  }
  return "?";
}

std::span<const TracerEntry> Tracers() { return kTracers; }

bool Avx2Available() {
#if defined(__x86_64__)
  // The compiler's runtime reads the CPU's features in a constructor, which
  // a static initializer of another file may precede (on Windows as well as
  // on Linux the order is not fixed): read them first.
  static const bool available = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return available;
#else
  return false;
#endif
}

bool GfniAvailable() {
#if defined(__x86_64__)
  static const bool available = Avx2Available() && __builtin_cpu_supports("gfni");
  return available;
#else
  return false;
#endif
}

bool Avx512Available() {
#if defined(__x86_64__)
  static const bool available =
      GfniAvailable() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return available;
#else
  return false;
#endif
}

bool UseTracer(std::string_view name, std::string& error) {
  if (name == "auto") {
    g_picked = nullptr;
    g_picked_all = nullptr;
    g_picked_name = "auto";
    return true;
  }
  for (const TracerEntry& tracer : kTracers) {
    if (tracer.name != name) continue;
    if (!tracer.runnable()) {
      error =
          "tracer '" + std::string(name) + "' needs a CPU with " + std::string(tracer.needs) + ", which this one lacks";
      return false;
    }
    g_picked = tracer.trace;
    g_picked_all = tracer.trace_all;
    g_picked_name = tracer.name;
    return true;
  }
  error = "unknown tracer '" + std::string(name) + "' (auto, " + TracerNameList() + ")";
  return false;
}

std::string TracerNameList() {
  std::string list;
  for (std::size_t i = 0; i < kTracers.size(); ++i) {
    if (i > 0) list += i + 1 == kTracers.size() ? " or " : ", ";
    list += kTracers[i].name;
  }
  return list;
}

std::string_view TracerInUse() { return g_picked_name; }

std::string_view AutoTracer() {
  return Avx512Available() ? "avx512" : GfniAvailable() ? "gfni" : Avx2Available() ? "avx2" : "plain";
}

std::vector<std::string_view> RunnableTracers() {
  std::vector<std::string_view> names;
  for (const TracerEntry& tracer : kTracers)
    if (tracer.runnable()) names.push_back(tracer.name);
  return names;
}

std::string TraceErrorReport(const RunError& error) {
  return "Error " + std::to_string(error.code()) + ": " + error.description() +
         "\r\nModule: mdlAI\r\nProc: AI_Trace_Route";
}

int TraceRouteHandled(World& world, Platform& platform, i16 tank, const RouteTarget& target) {
  try {
    return g_picked == nullptr ? TraceRouteGfni(world, tank, target) : g_picked(world, tank, target);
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

void AI_Trace_Routes(World& world, Platform& platform, i16 first, i16 last, const RouteTarget& target) {
  try {
    if (g_picked == nullptr) {
      TraceRoutesAvx512(world, first, last, target);
    } else if (g_picked_all != nullptr) {
      g_picked_all(world, first, last, target);
    } else {
      for (std::int32_t t = first; t <= last; ++t) g_picked(world, static_cast<i16>(t), target);
    }
  } catch (const RunError& error) {
    platform.MessageBox(TraceErrorReport(error));
    platform.EndProgram(&error);
  }
}

}  // namespace vorlent
