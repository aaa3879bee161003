// ai_test sweep through the real program: JSON lines, error rows that do not
// stop the sweep, the worst exit status, the plot file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/map/map_text.h"
#include "app/sweep/sweep_plot.h"
#include "app/sweep/sweep_progress.h"
#include "tests/app/run_ai_test.h"
#include "tests/support/output_lines.h"

namespace vorlent::testing {
namespace {

// Runs the real sweep command on small maps and checks its exit status, its rows on stdout, its
// errors and progress on stderr, and its plot file. The fixture turns text maps into map files,
// one that measures well and one that ends in a run-time error, and names a third that does not
// exist, so a test can mix success with both kinds of failure. RunAiTest serves where plain
// captured output will do; the progress tests need a terminal on stderr and go through
// RunOnTerminal. The progress wording is also checked by direct calls, without a process. The plot
// tests split on whether this build can draw.
std::vector<std::uint8_t> Packed(const char* text) { return EncodeMapFile(ParseMapText(text)); }

// Eleven open cells inside a wall ring: with the target at (2, 2) and the
// tanks off the map, each of the ten waves reaches the ten cells but the
// target.
const char* const kRing =
    "author \"t\"\nsize 6 5\ntiles chars\n"
    "######\n"
    "#....#\n"
    "#.#..#\n"
    "#....#\n"
    "######\n";

// No walls: the wave reaches the open edge and reads beyond the grid (9).
const char* const kOpenEdge = "author \"t\"\nsize 4 2\ntiles chars\n....\n....\n";

class SweepCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // RunAiTest gives status -1 and no output without the binary, so every test would fail for a
    // reason of its setup. Skipping in SetUp keeps the test bodies from running at all.
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
    ring_ = dir_.Write("ring.map", Packed(kRing));
    edge_ = dir_.Write("edge.map", Packed(kOpenEdge));
    // Only the path is made; nothing is written there, so loading this map must fail.
    missing_ = (dir_.path() / "missing.map").string();
  }
  TempDir dir_;
  std::string ring_, edge_, missing_;
};

TEST_F(SweepCommand, JsonLinesCarryEveryMemberAndABrokenMapDoesNotStopTheSweep) {
  // The good map comes first and last, around both failures: row 3 shows that the sweep went on
  // after them, and can be compared with row 0.
  const ProgramResult r = RunAiTest({"sweep", ring_, missing_, edge_, ring_, "--seconds", "1", "--json"});
  EXPECT_EQ(r.status, 3) << "the worst status met: 1 for the missing map, 3 for the run-time error\n" << r.err;
  const std::vector<std::string> lines = OutputLines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  std::vector<nlohmann::json> rows;
  // Parsing throws on a line that is not JSON, which fails the test, so each line must be a
  // complete document by itself.
  for (const std::string& line : lines) rows.push_back(nlohmann::json::parse(line));

  for (const int measured : {0, 3}) {
    const nlohmann::json& row = rows[measured];
    SCOPED_TRACE(lines[measured]);
    EXPECT_EQ(row["map"], ring_);
    EXPECT_EQ(row["width"], 6);
    EXPECT_EQ(row["height"], 5);
    EXPECT_EQ(row["openCells"], 11);
    // Ten waves of ten cells each, summed over the waves rather than counted as distinct cells;
    // that is why it exceeds the 11 open cells.
    EXPECT_EQ(row["reachedCells"], 100);
    ASSERT_EQ(row["figures"].size(), 1u);
    EXPECT_GT(row["figures"][0].get<double>(), 0);
    // One second gives one figure, and the median of a single figure is that figure.
    EXPECT_EQ(row["median"].get<double>(), row["figures"][0].get<double>());
    EXPECT_TRUE(row["steadyMedian"].is_null()) << "one second is all warm-up";
    for (const char* member : {"frameNs", "traceNs", "nsPerReachedCell"}) {
      // The row is const, and operator[] on a const object needs the member to be there. The
      // assert stops the test before get() would throw on a null.
      ASSERT_TRUE(row[member].is_number()) << member;
      EXPECT_GT(row[member].get<double>(), 0) << member;
    }
    // Ten traces a frame share the route phase; so do the 100 cells.
    EXPECT_NEAR(row["nsPerReachedCell"].get<double>() * 100, row["traceNs"].get<double>() * 10,
                1e-6 * row["traceNs"].get<double>());
    // The ten traces are one part of a frame, so their summed time must stay below the time of the
    // whole frame.
    EXPECT_LT(row["traceNs"].get<double>() * 10, row["frameNs"].get<double>());
    EXPECT_FALSE(row.contains("error"));
    EXPECT_EQ(row["digest"].get<std::string>().size(), 8u);
    EXPECT_TRUE(row["context"].is_object());
  }
  EXPECT_EQ(rows[0]["digest"], rows[3]["digest"]) << "one map, one digest";
  EXPECT_NE(rows[0]["digest"], rows[2]["digest"]);
  EXPECT_TRUE(rows[1]["digest"].is_null()) << "a map that did not load has none";
  EXPECT_FALSE(rows[1].contains("context"));
  EXPECT_EQ(rows[1]["status"], 1);
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with this prefix.
  EXPECT_EQ(rows[1]["error"].get<std::string>().rfind("Error ", 0), 0u) << lines[1];
  EXPECT_TRUE(rows[1]["width"].is_null());
  EXPECT_EQ(rows[2]["status"], 3);
  EXPECT_NE(rows[2]["error"].get<std::string>().find("Error 9"), std::string::npos) << lines[2];
  // Unlike the missing map, this one loaded before its run failed, so its size is reported while
  // its timings are null.
  EXPECT_EQ(rows[2]["width"], 4);
  EXPECT_TRUE(rows[2]["frameNs"].is_null());
  // Each failure is named on stderr, one line per map.
  EXPECT_NE(r.err.find("ai_test sweep: " + missing_ + ": Error "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("ai_test sweep: " + edge_ + ": Error 9"), std::string::npos) << r.err;
}

// ai_test with stderr on a terminal (a pseudo-terminal whose far side is
// read here) and stdout into a file: what the terminal showed, and stdout.
struct TerminalRun {
  // Stays -1 when the terminal or the child could not be set up, or when a signal ended the child,
  // so a test that expects 0 fails.
  int status = -1;
  std::string terminal, out;
};

// The child's stdout goes to a file and its stderr to the terminal, which keeps the two apart: a
// progress line that strayed onto stdout would show up in `out`. The default of 120 columns leaves
// room for the whole progress line.
TerminalRun RunOnTerminal(const std::vector<std::string>& args, unsigned short columns = 120) {
  TerminalRun run;
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
  // The size is set before the child starts, so the child finds the wanted width from its first
  // progress line on.
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 24;
  ::ioctl(master, TIOCSWINSZ, &size);
  // ptsname may return a static buffer that a later call overwrites, so the name is copied at
  // once.
  const std::string slave = ::ptsname(master);
  TempDir dir;
  const std::string out_path = (dir.path() / "out").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, slave.c_str(), O_RDWR | O_NOCTTY, 0);
  std::vector<std::string> argv{AiTest()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // These pointers lead into the strings of argv, so argv must not grow or change from here until
  // the spawn. The null pushed after them ends the list, as posix_spawn requires.
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) return run;
  posix_spawn_file_actions_destroy(&actions);
  // Read the terminal while the child runs, so that it never blocks on a
  // full terminal buffer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int wstatus = 0;
  for (bool ended = false; !ended && std::chrono::steady_clock::now() < deadline;) {
    // The child's end is checked before the terminal is read, not after. Whatever it wrote before
    // ending is then still picked up by the read loop below in this last round.
    ended = ::waitpid(pid, &wstatus, WNOHANG) == pid;
    pollfd ready{master, POLLIN, 0};
    // While the child lives, poll waits up to 50 ms, which also paces the outer loop; once it has
    // ended, 0 only drains what is left. The POLLIN test is needed because poll also returns above
    // 0 for a bare hang-up with nothing to read.
    while (::poll(&ready, 1, ended ? 0 : 50) > 0 && (ready.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      run.terminal.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(master);
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.out = ReadWhole(out_path);
  return run;
}

TEST_F(SweepCommand, ProgressOnATerminalOnlyAndNeverOnStdout) {
  const TerminalRun shown = RunOnTerminal({"sweep", ring_, ring_, "--seconds", "2", "--json"});
  ASSERT_EQ(shown.status, 0) << shown.terminal;
  // The time left spans both maps: at second 0 of map 1 it is 2 s for this map and 2 s for the
  // next, 4 in all.
  for (const char* piece : {"ai_test sweep: map 1 of 2 (ring.map), second 0 of 2, about 4 s left",
                            "ai_test sweep: map 1 of 2 (ring.map), second 1 of 2, about 3 s left",
                            "ai_test sweep: map 2 of 2 (ring.map), second 0 of 2, about 2 s left",
                            "ai_test sweep: map 2 of 2 (ring.map), second 1 of 2, about 1 s left"}) {
    EXPECT_NE(shown.terminal.find(piece), std::string::npos) << piece << " in " << shown.terminal;
  }
  // Carriage return, then the sequence that erases to the end of the line. It must come last, or
  // remains of the progress would stay on screen.
  EXPECT_TRUE(shown.terminal.ends_with("\r\033[K")) << "the line is taken away at the end";
  const std::vector<std::string> lines = OutputLines(shown.out);
  ASSERT_EQ(lines.size(), 2u) << shown.out;
  for (const std::string& line : lines) EXPECT_TRUE(nlohmann::json::accept(line)) << line;
  // stderr into a file (a pipe, a log): no progress at all.
  const ProgramResult logged = RunAiTest({"sweep", ring_, "--seconds", "1", "--json"});
  ASSERT_EQ(logged.status, 0) << logged.err;
  EXPECT_TRUE(logged.err.empty()) << logged.err;
}

// On a narrow terminal the line is cut to fit, never wrapped onto a second
// line that the next second could not rewrite.
TEST_F(SweepCommand, ProgressIsCutToTheTerminalsWidth) {
  const TerminalRun shown = RunOnTerminal({"sweep", ring_, "--seconds", "1", "--json"}, 30);
  ASSERT_EQ(shown.status, 0) << shown.terminal;
  // The text between the carriage return and the erase sequence is 29 characters, one less than
  // the 30 columns, so the last column stays free.
  EXPECT_NE(shown.terminal.find("\rai_test sweep: map 1 of 1 (ri\033[K"), std::string::npos) << shown.terminal;
  for (std::size_t at = shown.terminal.find('\r'); at != std::string::npos; at = shown.terminal.find('\r', at + 1)) {
    const std::size_t end = shown.terminal.find('\033', at);
    // The 1 taken off is the carriage return itself. One with no escape after it gives npos as its
    // end, a huge length, and fails here too.
    EXPECT_LT(end - at - 1, 30u) << shown.terminal.substr(at, end - at);
  }
}

TEST(SweepProgress, TextCountsTheTimeLeftOverTheMapsToCome) {
  // Two whole maps to come at 3 s each, plus the 3 s of this one: 9 s.
  EXPECT_EQ(SweepProgressText(1, 3, "maps/den.map", 0, 3),
            "ai_test sweep: map 1 of 3 (den.map), second 0 of 3, about 9 s left");
  EXPECT_EQ(SweepProgressText(3, 3, "/a/b.map", 2, 3),
            "ai_test sweep: map 3 of 3 (b.map), second 2 of 3, about 1 s left");
  // Eight maps to come at 60 s each, plus 60 s for this one, make 540 s, shown as 9 min 0 s.
  EXPECT_EQ(SweepProgressText(2, 10, "x.map", 0, 60),
            "ai_test sweep: map 2 of 10 (x.map), second 0 of 60, about 9 min 0 s left");
  EXPECT_EQ(SweepProgressText(1, 1, "x.map", 5, 3), "ai_test sweep: map 1 of 1 (x.map), second 5 of 3, about 0 s left")
      << "a late second never counts below nothing";
  EXPECT_EQ(DurationText(59), "59 s");
  EXPECT_EQ(DurationText(61), "1 min 1 s");
  // 7440 s is 2 * 3600 + 4 * 60; from an hour up the text is in hours and minutes.
  EXPECT_EQ(DurationText(7440), "2 h 4 min");
}

TEST_F(SweepCommand, TableHasAHeaderAndOneLinePerMap) {
  const ProgramResult r = RunAiTest({"sweep", missing_, ring_, "--seconds", "1"});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> lines = OutputLines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0].rfind("map ", 0), 0u);
  // The missing map has the longest path in the column, so just the two separating spaces follow
  // it, with no padding.
  EXPECT_EQ(lines[1].rfind(missing_ + "  error: Error ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind(ring_, 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find("6x5"), std::string::npos) << lines[2];
}

// Width and height from a PNG file's header; 0 0 when it is no PNG.
std::pair<int, int> PngSize(const std::string& path) {
  const std::string bytes = ReadWhole(path);
  // Width and height end at byte 24, so a shorter file cannot hold them. The checks cover the name
  // in the signature and the type of the first chunk, which must be the header.
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  const auto be32 = [&](std::size_t at) {
    int v = 0;
    // Most significant byte first: 0, 0, 1, 244 gives 1 * 256 + 244 = 500. Without the cast, 244
    // would count as negative where char is signed.
    for (std::size_t i = 0; i < 4; ++i) v = v * 256 + static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

TEST_F(SweepCommand, PlotIsAPngOfTheSizeAsked) {
  if (!SweepPlotAvailable()) GTEST_SKIP() << "this build cannot draw the plot";
  const std::string png = (dir_.path() / "plot.png").string();
  const ProgramResult r =
      RunAiTest({"sweep", ring_, missing_, "--seconds", "1", "--plot", png, "--plot-size", "500x300"});
  // The status comes from the missing map alone; the plot is still drawn from the map that was
  // measured.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(PngSize(png), std::make_pair(500, 300));
}

TEST_F(SweepCommand, PlotThatCannotBeWrittenEndsWithFourAfterTheTable) {
  if (!SweepPlotAvailable()) GTEST_SKIP() << "this build cannot draw the plot";
  const std::string png = (dir_.path() / "no-such-folder" / "plot.png").string();
  const ProgramResult r = RunAiTest({"sweep", ring_, "--seconds", "1", "--plot", png});
  EXPECT_EQ(r.status, 4) << r.err;
  // The header and one row: the measurements reach stdout even though the plot fails.
  EXPECT_EQ(OutputLines(r.out).size(), 2u) << r.out;
  EXPECT_NE(r.err.find("cannot write the plot"), std::string::npos) << r.err;
}

// Without Qt Charts the plot is refused before any map is measured.
TEST_F(SweepCommand, BuildWithoutThePlotRefusesIt) {
  if (SweepPlotAvailable()) GTEST_SKIP() << "this build draws the plot";
  const std::string png = (dir_.path() / "plot.png").string();
  const ProgramResult r = RunAiTest({"sweep", ring_, "--seconds", "1", "--plot", png});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ai_test sweep: this build cannot draw (no Qt Charts)\n");
  EXPECT_FALSE(std::filesystem::exists(png));
}

TEST_F(SweepCommand, NothingMeasuredLeavesNothingToPlot) {
  if (!SweepPlotAvailable()) GTEST_SKIP() << "this build cannot draw the plot";
  const std::string png = (dir_.path() / "plot.png").string();
  const ProgramResult r = RunAiTest({"sweep", missing_, "--seconds", "1", "--plot", png});
  // The missing map alone would give 1; the plot that could not be made raises the status to 4.
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_NE(r.err.find("nothing to plot"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
}  // namespace vorlent::testing
