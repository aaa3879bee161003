// ai_test trace end to end: output format, exit statuses and the picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/map/map_text.h"
#include "app/trace/trace_picture.h"
#include "tests/app/run_ai_test.h"
#include "tests/world/map_bytes.h"

namespace vorlent {
namespace {

using testing::RunAiTest;
using testing::TempDir;

// The map text is parsed and encoded first, so the program under test reads a real map file and
// not the text. The result goes straight into the argument list as the map path.
std::string WriteMap(const TempDir& dir, const std::string& name, const std::string& text) {
  return dir.Write(name, EncodeMapFile(ParseMapText(text)));
}

// Nine open cells, columns and rows 2 to 4 counted from 1, inside a closed border, so a wave
// started in there cannot get to the map's edge.
const char kRing5[] = "author \"t\"\nsize 5 5\ntiles chars\n#####\n#...#\n#...#\n#...#\n#####\n";
// No border at all: every edge cell is open, which is what the edge error test needs.
const char kOpen4x3[] = "author \"t\"\nsize 4 3\ntiles chars\n....\n....\n....\n";

// Cells are 32 pixels wide and count from 1, so pixel 112 gives 112 / 32 = 3, plus 1, cell 4. With
// no --target the wave starts at cell 2,2, printed as 0, and the numbers grow by one per step
// towards the tank's cell, printed as 253. Walls print 255, and the extra leading row and column 0
// print 0.
TEST(TraceCommand, PrintsCellScansAndGridRows) {
  TempDir dir;
  const auto r = RunAiTest({"trace", WriteMap(dir, "ring.map", kRing5), "--tank", "112,112"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "cell 4 4\n"
            "scans 4\n"
            "0 0 0 0 0 0\n"
            "0 255 255 255 255 255\n"
            "0 255 0 1 2 255\n"
            "0 255 1 2 3 255\n"
            "0 255 2 3 253 255\n"
            "0 255 255 255 255 255\n");
}

TEST(TraceCommand, TankOutsideTheMapPrintsCellZero) {
  TempDir dir;
  const auto r = RunAiTest({"trace", WriteMap(dir, "ring.map", kRing5), "--tank", "-40,100", "--target", "9,9"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Cutting at the first row that starts with "0 255" keeps the cell line, the scans line and grid
  // row 0, so the rest of the grid is not pinned here.
  EXPECT_EQ(r.out.substr(0, r.out.find("\n0 255")), "cell 0 0\nscans 129\n0 0 0 0 0 0");
}

TEST(TraceCommand, EdgeErrorPrintsTheReportAndExits3) {
  TempDir dir;
  const auto r = RunAiTest({"trace", WriteMap(dir, "open.map", kOpen4x3), "--tank", "112,80"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error 9: Index out of range\r\nModule: mdlAI\r\nProc: AI_Trace_Route\n"
            "ai_test trace: the wave ran off the map: cells on its edge are open and the grid ends there; "
            "`ai_test map import --ring` adds a border of hard walls\n");
}

TEST(TraceCommand, FailedLoadExits1WithTheLoaderMessage) {
  TempDir dir;
  // One file that exists but does not load and one path that was never written must end the same
  // way.
  const auto short_file = dir.Write("short.map", testing::MapBytes(1, 1, "", {0}));  // 7 bytes
  for (const std::string& path : {short_file, (dir.path() / "missing.map").string()}) {
    const auto r = RunAiTest({"trace", path, "--tank", "16,16"});
    EXPECT_EQ(r.status, 1) << path;
    EXPECT_EQ(r.out, "");
    // rfind with start 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(r.err.rfind("Error ", 0), 0u) << r.err;
  }
}

TEST(TraceCommand, BadArgumentsExit2WithOneLine) {
  TempDir dir;
  const auto map = WriteMap(dir, "ring.map", kRing5);
  // In order: no map, no tank, a coordinate one above the 16-bit maximum of 32767, and an unknown
  // option after otherwise valid arguments.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"trace"}, {"trace", map}, {"trace", map, "--tank", "32768,0"}, {"trace", map, "--tank", "1,1", "--x"}}) {
    const auto r = RunAiTest(args);
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_EQ(r.out, "");
    // This has to stop the test: on empty text, find gives npos and size() - 1 wraps to the same
    // value, so the one-line check below would pass.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

TEST(TraceCommand, PictureLeavesTheTextUnchanged) {
  if (!TracePicturesAvailable()) GTEST_SKIP() << "this build cannot draw";
  TempDir dir;
  const auto map = WriteMap(dir, "ring.map", kRing5);
  const auto png = (dir.path() / "trace.png").string();
  const auto plain = RunAiTest({"trace", map, "--tank", "112,112"});
  const auto drawn = RunAiTest({"trace", map, "--tank", "112,112", "--png", png});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(drawn.out, plain.out);
  // The first eight bytes of every PNG file are this fixed signature.
  EXPECT_EQ(testing::ReadWhole(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

  const auto unwritable =
      RunAiTest({"trace", map, "--tank", "112,112", "--png", (dir.path() / "no/such.png").string()});
  // A picture that cannot be written is a lost output: status 4.
  EXPECT_EQ(unwritable.status, 4);
  // The trace text still comes out whole when the picture fails, so only the status and stderr
  // tell of the loss.
  EXPECT_EQ(unwritable.out, plain.out);
  EXPECT_NE(unwritable.err.find("no/such.png: No such file or directory"), std::string::npos) << unwritable.err;
}

// Without Qt the picture is refused before the trace prints anything.
TEST(TraceCommand, BuildWithoutPicturesRefusesPng) {
  if (TracePicturesAvailable()) GTEST_SKIP() << "this build draws";
  TempDir dir;
  const auto map = WriteMap(dir, "ring.map", kRing5);
  const auto png = (dir.path() / "trace.png").string();
  const auto r = RunAiTest({"trace", map, "--tank", "112,112", "--png", png});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string("ai_test trace: ") + kNoPictures + "\n");
  EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
}  // namespace vorlent
