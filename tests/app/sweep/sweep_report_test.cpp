// The sweep's arithmetic, its table and JSON lines, and the cells it counts.
#include "app/sweep/sweep_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ai/tracers.h"
#include "app/sweep/sweep_run.h"
#include "sim/frame_step.h"
#include "tests/support/ascii_map.h"
#include "tests/support/output_lines.h"

namespace vorlent {
namespace {

// Checks how a sweep's raw counts become figures, JSON lines, a text table and plot points,
// without running a sweep. Measured and Failed build rows by hand, and the tests pass them to
// FiguresOf, SweepJsonLine, SweepTable and PlotPointsOf. The counts in Measured are chosen to
// divide evenly, and several tests expect the results as literals, so a change to one count means
// working those out again. Two tests go the other way and count open and reached cells in a small
// World, the second after tracing real routes in it.
SweepRow Measured(const std::string& map, int width, int height) {
  SweepRow row;
  row.map = map;
  row.loaded = true;
  row.width = width;
  row.height = height;
  row.open_cells = 11;
  row.counts.figures = {900, 1000, 1100};
  row.counts.frames = 3000;
  row.counts.elapsed_ns = 3e9;
  row.counts.route_ns = 2'400'000'000;
  row.counts.route_frames = 3000;
  row.counts.reached_cells = 400;
  return row;
}

// Sets just the name, status and error; everything else keeps its SweepRow default, as for a map
// that never loaded.
SweepRow Failed(const std::string& map, int status, const std::string& error) {
  SweepRow row;
  row.map = map;
  row.status = status;
  row.error = error;
  return row;
}

TEST(SweepFigures, DividesTheRunsCountsPerFramePerTraceAndPerReachedCell) {
  const SweepFigures f = FiguresOf(Measured("a.map", 6, 5).counts);
  EXPECT_EQ(f.median, 1000);
  // 3e9 ns of elapsed time over 3000 frames.
  EXPECT_DOUBLE_EQ(f.frame_ns.value(), 1e6);
  // 800 000 ns of route tracing per frame: ten traces, 400 cells reached.
  EXPECT_DOUBLE_EQ(f.trace_ns.value(), 80'000);
  // The same 800 000 ns per frame, divided by the 400 reached cells instead of by the ten traces.
  EXPECT_DOUBLE_EQ(f.ns_per_reached_cell.value(), 2'000);
}

TEST(SweepFigures, NothingToDivideByLeavesTheFigureOut) {
  SweepCounts none;
  const SweepFigures empty = FiguresOf(none);
  // The median is a plain number and falls back to 0, while the other figures are optional and
  // stay empty, so that no division by zero takes place.
  EXPECT_EQ(empty.median, 0);
  EXPECT_FALSE(empty.frame_ns);
  EXPECT_FALSE(empty.trace_ns);
  EXPECT_FALSE(empty.ns_per_reached_cell);
  SweepCounts walled = Measured("a.map", 6, 5).counts;
  walled.reached_cells = 0;  // the target is walled in
  const SweepFigures f = FiguresOf(walled);
  // The time per trace needs only the route time and its frames, so it survives when no cell was
  // reached.
  EXPECT_TRUE(f.trace_ns);
  EXPECT_FALSE(f.ns_per_reached_cell);
}

TEST(SweepCells, OpenCellsAreThoseNoWaveTakesForAWall) {
  World world;
  testing::DrawMap(world, {"0123456789", "@.@.@.@.@."});
  // The digits 3 to 7 count as walls, just like '@'.
  EXPECT_EQ(OpenCells(world), 5 + 5);  // 0, 1, 2, 8, 9 and five '.'
}

TEST(SweepCells, ReachedCellsCountEveryTracedWaveButNotTargetTankOrWalls) {
  World world;
  testing::DrawMap(world, {"@@@@@", "@...@", "@.#.@", "@...@", "@@@@@"});
  EXPECT_EQ(ReachedCells(world), 0) << "nothing traced yet";
  const RouteTarget target = kRouteTarget;
  // Tank 3 stands outside the map: its wave floods the seven open cells
  // around the target.
  TraceRouteFrontier(world, 3, target);
  // The 3 by 3 interior less its '#' leaves eight open cells, and the target itself is not
  // counted.
  EXPECT_EQ(ReachedCells(world), 7);
  // Tank 6 stands on cell (4, 4), four steps away: the wave reaches the six
  // cells at distance 1..3, then touches the tank's cell, which holds 253.
  world.TankTable(6).X = 112;
  world.TankTable(6).Y = 112;
  TraceRouteFrontier(world, 6, target);
  // Confirms that the position set above really puts the tank on cell (4, 4); the count below
  // depends on it.
  ASSERT_EQ(world.RouteTable(6).Grid.Get(4, 4), kGridTank);
  // Each tank has a route grid of its own, so tank 3's seven cells still count beside the six of
  // tank 6.
  EXPECT_EQ(ReachedCells(world), 7 + 6);
}

TEST(SweepJson, MeasuredRowCarriesEveryMember) {
  const nlohmann::json json = nlohmann::json::parse(SweepJsonLine(Measured("maps/a.map", 6, 5)));
  EXPECT_EQ(json["map"], "maps/a.map");
  EXPECT_EQ(json["width"], 6);
  EXPECT_EQ(json["height"], 5);
  EXPECT_EQ(json["openCells"], 11);
  EXPECT_EQ(json["median"], 1000.0) << "every figure, as bench's median";
  // Without the first figure, 900, two are left, and their median is the mean of 1000 and 1100.
  EXPECT_EQ(json["steadyMedian"], 1050.0) << "the warm-up second left out";
  EXPECT_DOUBLE_EQ(json["frameNs"].get<double>(), 1e6);
  EXPECT_DOUBLE_EQ(json["traceNs"].get<double>(), 80'000);
  EXPECT_DOUBLE_EQ(json["nsPerReachedCell"].get<double>(), 2'000);
  EXPECT_EQ(json["reachedCells"], 400);
  EXPECT_EQ(json["figures"], nlohmann::json::array({900, 1000, 1100}));
  // How many leading figures steadyMedian leaves out; `figures` still lists them all.
  EXPECT_EQ(json["warmup"], 1);
  EXPECT_FALSE(json.contains("error"));
}

TEST(SweepJson, FailedRowsCarryTheErrorAndNullsForWhatWasNotMeasured) {
  const nlohmann::json missing =
      nlohmann::json::parse(SweepJsonLine(Failed("gone.map", 1, "Error No such file or directory")));
  EXPECT_EQ(missing["error"], "Error No such file or directory");
  EXPECT_EQ(missing["status"], 1);
  for (const char* member :
       {"width", "height", "openCells", "median", "steadyMedian", "frameNs", "traceNs", "nsPerReachedCell"}) {
    // Presence comes first: operator[] on a const object needs the member to exist, and a reader
    // of the lines should find a null, not a gap.
    ASSERT_TRUE(missing.contains(member)) << member;
    EXPECT_TRUE(missing[member].is_null()) << member;
  }
  // Starts from a fully measured row on purpose: the counts are there, so the null median below
  // must come from the error and not from a lack of data.
  SweepRow run_error = Measured("edge.map", 4, 2);
  run_error.status = 3;
  run_error.error = "Error 9: Subscript out of range\r\nModule: mdlAI\r\nProc: AI_Trace_Route";
  const nlohmann::json edge = nlohmann::json::parse(SweepJsonLine(run_error));
  EXPECT_EQ(edge["width"], 4) << "the map loaded, so its size is known";
  EXPECT_TRUE(edge["median"].is_null());
  // JSON keeps the line breaks of the error as they are, whereas the table joins its lines with ";
  // ".
  EXPECT_EQ(edge["error"], run_error.error);
  EXPECT_EQ(edge["figures"].size(), 3u);
}

TEST(SweepJson, BytesThatAreNotUtf8StillGiveJson) {
  // A lone E9 byte followed by '.' is not valid UTF-8, and the JSON library's dump throws on such
  // text by default, so the line has to be made with a more lenient setting or cleaned first.
  const std::string line = SweepJsonLine(Failed("caf\xE9.map", 1, "Error "));
  EXPECT_NO_THROW(nlohmann::json::parse(line)) << line;
}

TEST(SweepTable, ColumnsLineUpAndFailedMapsShowTheirErrorOnOneLine) {
  const std::vector<SweepRow> rows = {
      Measured("maps/a.map", 6, 5), Failed("missing-and-long-name.map", 1, "Error No such file or directory"),
      Failed("edge.map", 3, "Error 9: Subscript out of range\r\nModule: mdlAI\r\nProc: AI_Trace_Route"),
      Measured("b.map", 1024, 1024)};
  const std::vector<std::string> lines = testing::OutputLines(SweepTable(rows));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].find("map "), 0u);
  for (const char* header : {"width x height", "open cells", "steady median frames/s", "ns per frame", "ns per trace",
                             "ns per reached cell"}) {
    EXPECT_NE(lines[0].find(header), std::string::npos) << header;
  }
  // Numbers are right-aligned under their headers: every measured line ends
  // where the header line ends.
  EXPECT_EQ(lines[1].size(), lines[0].size());
  EXPECT_EQ(lines[4].size(), lines[0].size());
  EXPECT_NE(lines[1].find("6x5"), std::string::npos);
  // The steady median: the warm-up second (900) left out, as bench's steadyMedian.
  EXPECT_NE(lines[1].find("1050.0"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("2000.000"), std::string::npos);
  EXPECT_NE(lines[4].find("1024x1024"), std::string::npos);
  // This is the longest name, so it sets the width of the map column and only the two separating
  // spaces follow it.
  EXPECT_EQ(lines[2], "missing-and-long-name.map  error: Error No such file or directory");
  EXPECT_EQ(lines[3].find("edge.map "), 0u);
  EXPECT_NE(lines[3].find("error: Error 9: Subscript out of range; Module: mdlAI; Proc: AI_Trace_Route"),
            std::string::npos)
      << lines[3];
  // The map column is as wide as the longest name; the size column ends
  // under the end of its header.
  const std::size_t size_end = lines[0].find("width x height") + std::string("width x height").size();
  // The name column takes 25 characters and the gap 2, so the 14-character header runs from 27 to
  // 41. Right-aligned, 6x5 starts at 38 and 1024x1024 at 32.
  EXPECT_EQ(lines[1].find("6x5") + 3, size_end);
  EXPECT_EQ(lines[4].find("1024x1024") + 9, size_end);
  EXPECT_EQ(lines[0].find("width x height"), std::string("missing-and-long-name.map").size() + 2);
}

TEST(SweepPlotPoints, OnePointPerMeasuredMapNamedByItsFile) {
  SweepRow walled = Measured("maps/walled.map", 27, 17);
  walled.counts.reached_cells = 0;
  // A width of 0 gives 0 cells, which has no place on a logarithmic axis, so this row must yield
  // no point although it counts as measured.
  SweepRow empty = Measured("empty.map", 0, 5);
  const std::vector<PlotPoint> points =
      PlotPointsOf({Measured("maps/a.map", 6, 5), Failed("gone.map", 1, "Error "), walled, empty});
  // The failed and the empty map drop out. The walled one stays, because a point needs the frame
  // time and not the time per reached cell.
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].label, "a");
  // Width times height, 6 * 5, not the 11 open cells.
  EXPECT_EQ(points[0].cells, 30);
  EXPECT_DOUBLE_EQ(points[0].frame_ns, 1e6);
  EXPECT_EQ(points[1].label, "walled");
  EXPECT_EQ(points[1].cells, 27 * 17);
}

}  // namespace
}  // namespace vorlent
