// Outputs under signals and resource limits, through the real ai_test: a
// file-size limit, SIGINT/SIGTERM/SIGHUP in the middle of a write, a reader
// that goes away with SIGPIPE at its default, two writers of one file, a
// memory limit under a picture, and inputs whose cost must not follow their
// size. After each, the status and the one line are as documented, no
// temporary file is left, and the output is whole or absent.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <set>

#include "app/cli/exit_status.h"
#include "tests/app/bad_input.h"

namespace vorlent {
namespace {

using testing::AiTest;
using testing::BadInput;
using testing::ExpectResult;
using testing::ExpectRows;
using testing::Fixtures;
using testing::kMemoryLimitsWork;
using testing::MapBytes;
using testing::ProgramResult;
using testing::ReadWhole;
using testing::RunOptions;
using testing::RunProgramWith;

constexpr std::size_t kMiB = 1024 * 1024;

// A grid map of `rows` x `cols` cells of `cell`.
std::string GridText(int rows, int cols, char cell) {
  std::string text = "type octile\nheight " + std::to_string(rows) + "\nwidth " + std::to_string(cols) + "\nmap\n";
  for (int r = 0; r < rows; ++r) text += std::string(static_cast<std::size_t>(cols), cell) + "\n";
  return text;
}

// A text map of `cols` x `rows` with a wall ring.
std::string TextMap(int cols, int rows) {
  std::string text = "author \"x\"\nsize " + std::to_string(cols) + " " + std::to_string(rows) + "\ntiles chars\n";
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) text += r == 1 || r == rows || c == 1 || c == cols ? '@' : '.';
    text += '\n';
  }
  return text;
}

// The files in `dir` that a writer left under a temporary name.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& dir) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (name.starts_with(".") && name.ends_with(".tmp")) left.push_back(entry.path());
  }
  return left;
}

bool IsWholePng(const std::string& bytes) {
  static const std::string kEnd("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  return bytes.starts_with("\x89PNG\r\n\x1a\n") && bytes.ends_with(kEnd);
}

class OutputLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
    fx.WriteText("big.grid", GridText(120, 100, '.'));
    fx.WriteText("big.txt", TextMap(90, 60));
    fx.WriteBytes("wide.map", MapBytes(40, 30, "", std::vector<std::uint8_t>(1200, 0)));
    fx.WriteText("wide.json", "{\"map\": \"wide.map\", \"frames\": 3}");
    fx.WriteText("long.json", "{\"map\": \"wide.map\", \"frames\": 100000}");
  }
  std::filesystem::path Folder(const std::string& name) {
    const auto dir = fx.dir() / name;
    std::filesystem::create_directories(dir);
    return dir;
  }
  Fixtures fx;
};

// Every writer under a file-size limit: status 4 with the one line, the
// unfinished file gone, and an OUT that held a file keeps it.
TEST_F(OutputLimits, AFileSizeLimitLosesTheOutputAndNothingElse) {
  struct Writer {
    std::string name;
    std::vector<std::string> args;
    std::string out;  // relative to its folder
  };
  const std::vector<Writer> writers = {
      {"pack", {"map", "pack", "@big.txt", "@pack/out.map"}, "out.map"},
      {"import", {"map", "import", "@big.grid", "@import/out.map"}, "out.map"},
      {"run --png", {"run", "@wide.json", "--png", "@run/out.png"}, "out.png"},
      {"run --frames", {"run", "@wide.json", "--every", "1", "--frames", "@frames"}, "frame-000001.png"},
      {"trace --png", {"trace", "@wide.map", "--tank", "48,48", "--png", "@trace/out.png"}, "out.png"},
      {"sweep --plot", {"sweep", "@wide.map", "--seconds", "1", "--plot", "@sweep/out.png"}, "out.png"},
  };
  for (const bool replaces : {false, true}) {
    std::vector<BadInput> rows;
    for (const Writer& w : writers) {
      const auto dir = Folder(w.args[w.args.size() - 1].substr(1, w.args.back().find('/') - 1));
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      if (replaces) fx.WriteText(std::filesystem::relative(dir / w.out, fx.dir()), "old");
      RunOptions options;
      options.timeout = std::chrono::seconds(30);
      options.stdout_path = "/dev/null";  // a device: no file-size limit
      options.file_size_limit = 2048;
      rows.push_back({w.name + (replaces ? " over a file" : ""), w.args, kExitOutputFailed, "File too large", options});
    }
    ExpectRows(fx, rows);
    for (const Writer& w : writers) {
      SCOPED_TRACE(w.name);
      const auto dir = fx.dir() / w.args.back().substr(1, w.args.back().find('/') - 1);
      EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
      if (replaces) {
        EXPECT_EQ(ReadWhole((dir / w.out).string()), "old");
      } else {
        EXPECT_FALSE(std::filesystem::exists(dir / w.out));
      }
    }
  }
}

// A signal in the middle of the frames: the program ends by it, no
// temporary file is left, and every frame file present is a whole picture.
TEST_F(OutputLimits, EndingSignalsLeaveOnlyWholeFiles) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const auto dir = Folder("frames-" + std::to_string(signal));
    RunOptions options;
    options.timeout = std::chrono::seconds(30);
    options.stdout_path = "/dev/null";
    options.signal = signal;
    // Late enough that a loaded machine or a sanitizer build has written a
    // frame or two; the run itself lasts far longer.
    options.signal_after = std::chrono::milliseconds(2500);
    const ProgramResult r =
        RunProgramWith({AiTest(), "run", fx.Expand("@long.json"), "--every", "1", "--frames", dir.string()}, options);
    SCOPED_TRACE(signal);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, signal) << r.err;
    EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      ++frames;
      EXPECT_TRUE(IsWholePng(ReadWhole(entry.path()))) << entry.path();
    }
    EXPECT_GT(frames, 0) << "the signal came before the first frame";
  }
  // An import ended at any moment: OUT is absent or the whole map.
  fx.WriteText("large.grid", GridText(1500, 1500, 'T'));
  const auto whole = Folder("whole") / "out.map";
  ASSERT_EQ(RunProgramWith({AiTest(), "map", "import", fx.Expand("@large.grid"), whole.string()}, {}).status, 0);
  const std::string expected = ReadWhole(whole.string());
  for (const int after : {1, 10, 30, 60, 100, 200}) {
    const auto dir = Folder("import-" + std::to_string(after));
    RunOptions options;
    options.signal = SIGTERM;
    options.signal_after = std::chrono::milliseconds(after);
    const ProgramResult r =
        RunProgramWith({AiTest(), "map", "import", fx.Expand("@large.grid"), (dir / "out.map").string()}, options);
    SCOPED_TRACE(after);
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(r.signal == SIGTERM || r.status == 0) << r.status << " " << r.err;
    EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
    if (std::filesystem::exists(dir / "out.map")) {
      EXPECT_EQ(ReadWhole((dir / "out.map").string()), expected);
    }
  }
}

// OUT a symbolic link to a file that does not exist yet (or a chain of
// them): written through a temporary file like any other, so that a lost
// write or an ending signal leaves the target absent, never cut short, and
// the links stay links.
TEST_F(OutputLimits, AnOutputThroughADanglingLinkIsCompleteOrAbsent) {
  fx.WriteText("large.grid", GridText(1500, 1500, 'T'));
  const auto whole = Folder("whole") / "out.map";
  ASSERT_EQ(RunProgramWith({AiTest(), "map", "import", fx.Expand("@large.grid"), whole.string()}, {}).status, 0);
  const std::string expected = ReadWhole(whole.string());
  // A folder with out.map -> hop.map -> target.map, the last not there.
  const auto linked = [&](const std::string& name) {
    const auto dir = Folder(name);
    std::filesystem::create_symlink("hop.map", dir / "out.map");
    std::filesystem::create_symlink("target.map", dir / "hop.map");
    return dir;
  };
  {
    SCOPED_TRACE("a file-size limit");
    const auto dir = linked("limited");
    RunOptions options;
    options.file_size_limit = 1 << 20;
    const ProgramResult r =
        RunProgramWith({AiTest(), "map", "import", fx.Expand("@large.grid"), (dir / "out.map").string()}, options);
    EXPECT_EQ(r.status, kExitOutputFailed) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "target.map")) << "a cut map left under the link's target";
    EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("written whole");
    const auto dir = linked("written");
    const ProgramResult r =
        RunProgramWith({AiTest(), "map", "import", fx.Expand("@large.grid"), (dir / "out.map").string()}, {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "out.map"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "hop.map"));
    EXPECT_EQ(ReadWhole((dir / "target.map").string()), expected);
  }
  for (const int after : {10, 30, 60, 100}) {
    SCOPED_TRACE(after);
    const auto dir = linked("signal-" + std::to_string(after));
    RunOptions options;
    options.signal = SIGTERM;
    options.signal_after = std::chrono::milliseconds(after);
    const ProgramResult r =
        RunProgramWith({AiTest(), "map", "import", fx.Expand("@large.grid"), (dir / "out.map").string()}, options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(r.signal == SIGTERM || r.status == 0) << r.status << " " << r.err;
    EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
    if (std::filesystem::exists(dir / "target.map")) {
      EXPECT_EQ(ReadWhole((dir / "target.map").string()), expected);
    }
  }
}

// Two imports into one OUT at once: one of the two whole maps, never a mix
// (written in place, the shorter map over the longer one's tail was one).
TEST_F(OutputLimits, TwoWritersOfOneFileLeaveOneWholeFile) {
  fx.WriteText("floor.grid", GridText(1000, 1000, '.'));
  fx.WriteText("walls.grid", GridText(1500, 1500, 'T'));
  std::set<std::string> wholes;
  for (const char* grid : {"floor", "walls"}) {
    const auto ref = Folder("ref") / (std::string(grid) + ".map");
    ASSERT_EQ(RunProgramWith({AiTest(), "map", "import", fx.Expand("@" + std::string(grid) + ".grid"), ref}, {}).status,
              0);
    wholes.insert(ReadWhole(ref));
  }
  const auto out = Folder("both") / "out.map";
  for (int round = 0; round < 12; ++round) {
    std::vector<std::future<ProgramResult>> writers;
    for (const char* grid : {"@floor.grid", "@walls.grid"}) {
      const std::vector<std::string> argv{AiTest(), "map", "import", fx.Expand(grid), out.string()};
      writers.push_back(std::async(std::launch::async, [argv] { return RunProgramWith(argv, {}); }));
    }
    for (auto& w : writers) EXPECT_EQ(w.get().status, 0);
    EXPECT_EQ(wholes.count(ReadWhole(out)), 1u) << "round " << round << ": a mix of the two";
    EXPECT_EQ(TemporaryFiles(out.parent_path()), std::vector<std::string>{});
  }
}

// SIGPIPE at its default, as behind `| head -1`: the program notices the
// failed write, says so in one line and exits 4; SIGHUP ends the bench with
// its summary like SIGINT and SIGTERM.
TEST_F(OutputLimits, ReadersThatGoAwayAndHangUps) {
  fx.WriteBytes("tall.map", MapBytes(300, 300, "", std::vector<std::uint8_t>(90000, 0)));
  RunOptions pipe;
  pipe.timeout = std::chrono::seconds(20);
  pipe.stdout_reader_leaves = true;
  pipe.default_sigpipe = true;
  ExpectRows(
      fx,
      {
          {"bench | head -1", {"bench", "--map", "@wide.map"}, kExitOutputFailed, "Broken pipe", pipe},
          {"bench --json | head -1", {"bench", "--map", "@wide.map", "--json"}, kExitOutputFailed, "Broken pipe", pipe},
          {"map show | head -1", {"map", "show", "@tall.map"}, kExitOutputFailed, "Broken pipe", pipe},
          {"trace | head -1", {"trace", "@tall.map", "--tank", "48,48"}, kExitOutputFailed, "Broken pipe", pipe},
      });
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
    RunOptions options;
    options.signal = signal;
    options.signal_after = std::chrono::milliseconds(2500);
    const ProgramResult r = RunProgramWith({AiTest(), "bench", "--map", fx.Expand("@wide.map")}, options);
    SCOPED_TRACE(signal);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_TRUE(last.starts_with("frames ")) << r.out;
  }
}

RunOptions Limited(std::size_t memory, std::chrono::seconds time = std::chrono::seconds(60)) {
  RunOptions options;
  options.timeout = time;
  options.memory_limit = memory;
  options.stdout_path = "/dev/null";
  return options;
}

// Under a memory limit a picture is drawn whole or refused in one line:
// never a smaller picture with status 0, a flood of Qt warnings, a crash or
// a wait on a drawing thread that could not start.
TEST_F(OutputLimits, PicturesUnderAMemoryLimit) {
  if (!kMemoryLimitsWork) GTEST_SKIP() << "no memory limit under AddressSanitizer";
  // 60 x 60 cells at scale 8: a picture of 15360 x 15520 pixels, about 950 MB.
  fx.WriteBytes("large.map", MapBytes(60, 60, "", std::vector<std::uint8_t>(3600, 0)));
  fx.WriteText("large.json", "{\"map\": \"large.map\", \"frames\": 1}");
  ExpectRows(fx, {
                     {"run --png beyond the limit",
                      {"run", "@large.json", "--png", "@large.png", "--scale", "8"},
                      kExitOutputFailed,
                      "cannot draw the picture",
                      Limited(512 * kMiB)},
                     {"sweep --plot beyond the limit",
                      {"sweep", "@wide.map", "--seconds", "1", "--plot", "@plot.png", "--plot-size", "8000x8000"},
                      kExitOutputFailed,
                      "cannot draw the plot",
                      Limited(256 * kMiB)},
                 });
  EXPECT_FALSE(std::filesystem::exists(fx.dir() / "large.png"));
  // Limits about the size of the program and its picture: each ends with a
  // whole picture or with the one line, and in time. A limit under which the
  // program cannot start at all (the loader, or a library's start-up, out of
  // memory before main) shows nothing about the picture.
  for (std::size_t limit = 80; limit <= 160; limit += 8) {
    if (RunProgramWith({AiTest(), "--version"}, Limited(limit * kMiB)).status != kExitOk) continue;
    const auto png = fx.dir() / ("t" + std::to_string(limit) + ".png");
    const ProgramResult r = RunProgramWith({AiTest(), "trace", fx.Expand("@wide.map"), "--tank", "48,48", "--png", png},
                                           Limited(limit * kMiB, std::chrono::seconds(20)));
    SCOPED_TRACE(std::to_string(limit) + " MiB");
    ASSERT_FALSE(r.timed_out) << "hung";
    ASSERT_EQ(r.signal, 0) << r.err;
    if (r.status == kExitOk) {
      EXPECT_TRUE(IsWholePng(ReadWhole(png))) << r.err;
      EXPECT_EQ(r.err, "");
    } else if (r.status == kExitOutputFailed) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_NE(r.err.find("cannot draw the picture"), std::string::npos) << r.err;
      EXPECT_FALSE(std::filesystem::exists(png));
    } else if (r.status == kExitRunError) {
      EXPECT_NE(r.err.find("Error 7"), std::string::npos) << r.err;  // the trace's own grids
    } else {
      EXPECT_EQ(r.status, 127) << "only a program that cannot start may end otherwise:\n" << r.err;
    }
  }
}

// The cost of an input follows what is kept of it: 64 MiB of blank lines
// after the rows import in a memory limit far below the text's size
// times the size of a line's record.
TEST_F(OutputLimits, BlankLinesCostNoMemory) {
  std::string text = GridText(2, 2, '.');
  text.append(64 * kMiB, '\n');
  fx.WriteText("blank.grid", text);
  RunOptions options = Limited(kMemoryLimitsWork ? 256 * kMiB : 0, std::chrono::seconds(60));
  const ProgramResult r =
      RunProgramWith({AiTest(), "map", "import", fx.Expand("@blank.grid"), fx.Expand("@b.map")}, options);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err, "");
}

// Numbers are decimal digits only, and a map needs a row and a column.
TEST_F(OutputLimits, PlotSizesAndEmptyGridMaps) {
  fx.WriteText("no-rows.grid", "type octile\nheight 0\nwidth 4\nmap\n");
  fx.WriteText("no-columns.grid", "type octile\nheight 2\nwidth 0\nmap\n\n\n");
  std::vector<BadInput> rows;
  for (const char* size : {"+100x+100", "100x+100", "+100x100", " 100x100", "100x 100", "100x100 ", "-100x100",
                           "100X100", "1e3x100", "0x100x100", "x100", "100x"}) {
    rows.push_back({std::string("--plot-size '") + size + "'",
                    {"sweep", "@wide.map", "--plot-size", size},
                    kExitBadArguments,
                    "--plot-size"});
  }
  rows.push_back(
      {"import 0 rows", {"map", "import", "@no-rows.grid", "@e.map"}, kExitBadArguments, "line 2, column 8"});
  rows.push_back(
      {"import 0 columns", {"map", "import", "@no-columns.grid", "@e.map"}, kExitBadArguments, "line 3, column 7"});
  ExpectRows(fx, rows);
  EXPECT_FALSE(std::filesystem::exists(fx.dir() / "e.map"));
}

}  // namespace
}  // namespace vorlent
