// ai_test trace MAP --tank X,Y [--target C,R] [--png FILE]: one route trace,
// printed as the cell, the scan count and the grid rows.
#include <cstdio>
#include <string>

#include "ai/route_trace.h"
#include "app/cli/command_line.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/map_load_note.h"
#include "app/cli/output.h"
#include "app/trace/trace_options.h"
#include "app/trace/trace_picture.h"
#include "world/column_major.h"
#include "world/headless_platform.h"
#include "world/map_loader.h"

namespace vorlent {

namespace {

constexpr i16 kTracedTank = 1;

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
      line += std::to_string(grid.data()[ColumnMajorIndex(c, r, grid.stride())]);
    }
    line += '\n';
    out.Write(line);
  }
}

// The picture, when asked for; false after reporting why it failed.
bool WritePicture(const TraceArgs& args, const RouteRecord& route, const std::string& caption) {
  if (args.png_path.empty() || !route.Grid.exists()) return true;
  std::string error;
  if (SaveTracePicture(route.Grid, TracePictureInfo{args.target, caption}, args.png_path, error)) return true;
  std::fprintf(stderr, "ai_test trace: %s\n", error.c_str());
  return false;
}

// Said after the tracer's own report when the wave ran off the map: a grid
// map imported without its border is the usual way to get one.
void ExplainEdgeError(const ProgramEnded& ended, const World& world) {
  if (!ended.cause || ended.cause->code() != static_cast<int>(ErrorNumber::IndexOutOfRange) || !FarEdgeOpen(world))
    return;
  std::fputs(
      "ai_test trace: the wave ran off the map: cells on its edge are open and the grid ends there; "
      "`ai_test map import --ring` adds a border of hard walls\n",
      stderr);
}

}  // namespace

int TraceCommand(int argc, char** argv) {
  TraceCommandLine line;
  if (const auto status = ParseCommandLine(line.app, argc, argv)) return *status;
  std::string reason;
  const auto args = TraceArgsFrom(line, reason);
  if (!args) return RefuseArguments(line.app, reason);
  // Refused before the trace, so that nothing is printed for a picture that
  // cannot be drawn.
  if (!args->png_path.empty() && !TracePicturesAvailable()) return RefuseArguments(line.app, kNoPictures);

  World world;
  HeadlessPlatform platform(stderr);
  if (!LoadMap(world, platform, args->map_path)) {
    PrintMapLoadNote("ai_test trace", args->map_path);  // after the loader's own message
    return kExitLoadFailed;
  }
  // A picture that cannot be drawn is refused before the trace and its grid.
  if (!args->png_path.empty() && !TracePictureFits(world.MapWidth, world.MapHeight, reason))
    return RefuseArguments(line.app, reason);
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
    ExplainEdgeError(ended, world);
    return ExitStatusOf(ended);
  }
}

}  // namespace vorlent
