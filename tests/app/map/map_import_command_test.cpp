// ai_test map import through the real program: the shipped maps stay what
// their text sources give, and the command's exit statuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/run_ai_test.h"

namespace vorlent::testing {
namespace {

// googletest builds a new fixture object for each test, so the tests do not share dir_ or the
// files in it.
class MapImportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the bodies may rely on both paths being
    // set.
    if (AiTest().empty() || SourceDir().empty()) GTEST_SKIP() << "not run by CTest";
  }
  std::string Text(const std::string& name, const std::string& text) const {
    return dir_.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  // Builds a path and creates nothing, which is why "none.txt" can serve as a missing source and
  // "no/o.map" as an output in a missing folder.
  std::string Out(const std::string& name) const { return (dir_.path() / name).string(); }
  TempDir dir_;
};

// Each shipped grid map, imported with the ring, gives the .map beside it.
TEST_F(MapImportCommand, ShippedMapsAreTheirTextSourcesWithTheRing) {
  for (const char* name : {"den201d-small", "den407-crop", "maze-63"}) {
    const std::string source = SourceDir() + "/maps/" + name;
    const std::string out = Out(std::string(name) + ".map");
    const ProgramResult r = RunAiTest({"map", "import", source + ".txt", out, "--ring"});
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    // A successful import prints nothing on either stream.
    EXPECT_TRUE(r.out.empty() && r.err.empty()) << r.out << r.err;
    EXPECT_EQ(ReadWhole(out), ReadWhole(source + ".map")) << name;
  }
}

TEST_F(MapImportCommand, AuthorNameReachesTheFile) {
  const std::string src = Text("a.txt", "type octile\nheight 1\nwidth 1\nmap\nT\n");
  const ProgramResult r = RunAiTest({"map", "import", src, Out("a.map"), "--author", "Ann"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The length 10 is given because the literal holds NUL bytes that would end it early. It is
  // split before "Ann" because 'A' is a hex digit and would be read into the \x00 escape. The
  // bytes are 'M', width 1 and height 1 with the low byte first, the author, 0x80 and the one
  // tile.
  EXPECT_EQ(ReadWhole(Out("a.map")), std::string("M\x01\x00\x01\x00"
                                                 "Ann\x80\x03",
                                                 10));
}

TEST_F(MapImportCommand, ExitStatusesAndWhatStderrSays) {
  const std::string good = Text("good.txt", "type octile\nheight 1\nwidth 2\nmap\n..\n");
  const std::string bad = Text("bad.txt", "type octile\nheight 2\nwidth 2\nmap\n..\n.x\n");
  const struct {
    const char* label;
    std::vector<std::string> args;
    // 2 stands for refused text or arguments, 1 for a source that cannot be read and 4 for an
    // output that cannot be written.
    int status;
    std::string says;
  } cases[] = {
      {"refused character", {bad, Out("o.map")}, 2, "bad.txt: line 6, column 2: unknown map character 'x'"},
      {"missing source", {Out("none.txt"), Out("o.map")}, 1, "cannot read"},
      {"output folder missing", {good, Out("no/o.map")}, 4, "cannot write"},
      {"author too long", {good, Out("o.map"), "--author", std::string(127, 'a')}, 2, "longer than 126"},
      {"author holds 0x80", {good, Out("o.map"), "--author", "a\x80"}, 2, "0x80"},
      {"no output named", {good}, 2, "OUT"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"map", "import"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = RunAiTest(args);
    EXPECT_EQ(r.status, c.status) << c.label << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.label << ": " << r.err;
    // The cases share one output name, so a file left by one would also fail those after it.
    EXPECT_FALSE(std::filesystem::exists(Out("o.map"))) << c.label << ": nothing written on a refusal";
  }
}

}  // namespace
}  // namespace vorlent::testing
