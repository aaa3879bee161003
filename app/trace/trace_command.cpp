// ai_test trace MAP --tank X,Y [--target C,R] [--png FILE]: one route trace,
// printed as the cell, the scan count and the grid rows.
#include <cstdio>
#include <string>

#include "ai/route_trace.h"
#include "app/cli/exit_status.h"
#include "app/cli/output.h"
#include "app/commands.h"
#include "app/trace/trace_args.h"
#include "world/headless_platform.h"
#include "world/map_loader.h"
#ifdef VORLENT_TRACE_PICTURE
#include "app/trace/trace_picture.h"
#endif

namespace vorlent {

namespace {

constexpr i16 kTracedTank = 1;

void PrintUsage(std::FILE* out) {
  std::fputs("usage: ai_test trace MAP --tank X,Y [--target C,R] [--png FILE]\n", out);
}

// "cell CX CY", "scans N", then rows 0..MapHeight of columns 0..MapWidth,
// written a row at a time so that a large grid is never held as text.
void WriteTrace(Output& out, const RouteRecord& route, int scans) {
  out.Write("cell " + std::to_string(route.CellX) + " " + std::to_string(route.CellY) + "\n");
  out.Write("scans " + std::to_string(scans) + "\n");
  const ByteGrid& grid = route.Grid;
  const std::int32_t cols = grid.max_col() + 1;
  const std::int32_t rows = grid.max_row() + 1;
  std::string line;
  for (std::int32_t r = 0; r < rows && out.ok(); ++r) {
    line.clear();
    for (std::int32_t c = 0; c < cols; ++c) {
      if (c > 0) line += ' ';
      line += std::to_string(grid.data()[static_cast<std::size_t>(c) * grid.stride() + static_cast<std::size_t>(r)]);
    }
    line += '\n';
    out.Write(line);
  }
}

// The picture, when asked for; false after reporting why it failed.
bool WritePicture(const TraceArgs& args, const RouteRecord& route, const std::string& caption) {
  if (args.png_path.empty() || !route.Grid.exists()) return true;
#ifdef VORLENT_TRACE_PICTURE
  std::string error;
  if (SaveTracePicture(route.Grid, TracePictureInfo{args.target, caption}, args.png_path, error)) return true;
  std::fprintf(stderr, "ai_test trace: %s\n", error.c_str());
#else
  (void)caption;
  std::fputs("ai_test trace: this build cannot draw pictures (no Qt)\n", stderr);
#endif
  return false;
}

}  // namespace

int TraceCommand(int argc, char** argv) {
  std::string error;
  const auto args = ParseTraceArgs(argc, argv, error);
  if (!args) {
    std::fprintf(stderr, "ai_test trace: %s (see ai_test trace --help)\n", error.c_str());
    return kExitBadArguments;
  }
  if (args->help) {
    PrintUsage(stdout);
    return kExitOk;
  }
#ifndef VORLENT_TRACE_PICTURE
  if (!args->png_path.empty()) {
    std::fputs("ai_test trace: this build cannot draw pictures (no Qt)\n", stderr);
    return kExitBadArguments;
  }
#endif

  World world;
  HeadlessPlatform platform(stderr);
  if (!LoadMap(world, platform, args->map_path)) return kExitLoadFailed;  // the loader wrote its message
#ifdef VORLENT_TRACE_PICTURE
  // A picture that cannot be drawn is refused before the trace and its grid.
  if (!args->png_path.empty() && !TracePictureFits(world.MapWidth, world.MapHeight, error)) {
    std::fprintf(stderr, "ai_test trace: %s\n", error.c_str());
    return kExitBadArguments;
  }
#endif
  Tank& tank = world.TankTable(kTracedTank);
  tank.X = args->tank_x;
  tank.Y = args->tank_y;
  const RouteRecord& route = world.RouteTable(kTracedTank);
  try {
    const int scans = TraceRouteHandled(world, platform, kTracedTank, args->target);
    Output out;
    WriteTrace(out, route, scans);
    if (!out.Finish()) return out.Report("trace");
    return WritePicture(*args, route, "scans " + std::to_string(scans)) ? kExitOk : kExitOutputFailed;
  } catch (const ProgramEnded& ended) {
    // The handler has written the report; the picture shows the grid as the
    // error left it.
    WritePicture(*args, route, "ended by error " + std::to_string(ended.cause ? ended.cause->code() : 0));
    return ExitStatusOf(ended);
  }
}

}  // namespace vorlent
