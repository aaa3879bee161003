// From a map's source to a trace, through the real program as a user walks
// it: each command's output, or the cure it names, fed to the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/cli/exit_status.h"
#include "tests/app/run_ai_test.h"
#include "tests/support/output_lines.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

using testing::AiTest;
using testing::ProgramResult;
using testing::TempDir;

// An open 5 x 4 grid map: every edge cell is open floor.
const char kOpenGrid[] = "type octile\nheight 4\nwidth 5\nmap\n.....\n.....\n.....\n.....\n";
const char kTextMap[] = "; a 3 x 3 arena\nauthor \"t\"\nsize 3 3\ntiles chars\n@@@\n@.@\n@@@\n";

class MapPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  }
  // Runs ai_test in the temporary folder, as a user in it would.
  ProgramResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), AiTest());
    return testing::RunProgram(args, std::chrono::seconds(20), dir.path().string());
  }
  std::string Write(const std::string& name, const std::string& text) const {
    return dir.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  TempDir dir;
};

using ::vorlent::testing::OutputLines;

// The command between backticks in a note, split at blanks.
std::vector<std::string> CureIn(const std::string& note) {
  const std::size_t open = note.find('`'), close = note.find('`', open + 1);
  std::vector<std::string> words;
  std::istringstream in(note.substr(open + 1, close - open - 1));
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST_F(MapPaths, AGridMapWithoutItsBorderIsTracedToErrorNineAndTheBorderNamed) {
  Write("open.txt", kOpenGrid);
  ASSERT_EQ(Run({"map", "import", "open.txt", "open.map"}).status, kExitOk);
  const ProgramResult bare = Run({"trace", "open.map", "--tank", "112,80"});
  EXPECT_EQ(bare.status, kExitRunError);
  EXPECT_EQ(bare.out, "");
  const auto lines = OutputLines(bare.err);
  ASSERT_EQ(lines.size(), 4u) << bare.err;
  EXPECT_EQ(lines[0], "Error 9: Index out of range\r");
  EXPECT_EQ(lines[2], "Proc: AI_Trace_Route");
  EXPECT_EQ(lines[3].rfind("ai_test trace: the wave ran off the map", 0), 0u) << lines[3];
  EXPECT_NE(lines[3].find("`ai_test map import --ring`"), std::string::npos) << lines[3];

  // The cure as the line names it: with the ring the same tank's trace works.
  ASSERT_EQ(Run({"map", "import", "open.txt", "ringed.map", "--ring"}).status, kExitOk);
  const ProgramResult ringed = Run({"trace", "ringed.map", "--tank", "112,112"});
  EXPECT_EQ(ringed.status, kExitOk) << ringed.err;
  EXPECT_EQ(ringed.err, "");
  EXPECT_EQ(ringed.out.rfind("cell 4 4\nscans ", 0), 0u) << ringed.out;
}

// A text map or a grid map text where a binary map belongs: the loader's
// bare "Error ", then the command, the file and the command that makes the
// map, which, run as printed, gives a map the command takes.
TEST_F(MapPaths, ASourceGivenForAMapNamesTheCommandThatMakesTheMap) {
  const struct {
    const char* name;
    const char* text;
    const char* maker;  // the command the cure runs
  } sources[] = {{"arena.txt", kTextMap, "map pack"}, {"open.txt", kOpenGrid, "map import"}};
  for (const auto& source : sources) {
    Write(source.name, source.text);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"trace", source.name, "--tank", "48,48"},
          std::vector<std::string>{"bench", "--map", source.name, "--seconds", "1"}}) {
      SCOPED_TRACE(args[0] + " " + source.name);
      const ProgramResult r = Run(args);
      EXPECT_EQ(r.status, kExitLoadFailed);
      EXPECT_EQ(r.out, "");
      const auto lines = OutputLines(r.err);
      ASSERT_EQ(lines.size(), 2u) << r.err;
      EXPECT_EQ(lines[0], "Error ");
      EXPECT_EQ(lines[1].rfind("ai_test " + args[0] + ": cannot load the map " + source.name + ": ", 0), 0u)
          << lines[1];
      std::vector<std::string> cure = CureIn(lines[1]);
      ASSERT_GE(cure.size(), 5u) << lines[1];
      EXPECT_EQ(cure[0] + " " + cure[1] + " " + cure[2], std::string("ai_test ") + source.maker);
      EXPECT_EQ(cure[3], source.name);
      cure.erase(cure.begin());
      const ProgramResult made = Run(cure);
      ASSERT_EQ(made.status, kExitOk) << made.err;
      const ProgramResult traced = Run({"trace", cure[3], "--tank", "48,48"});
      EXPECT_EQ(traced.status, kExitOk) << traced.err;
      std::filesystem::remove(dir.path() / cure[3]);
    }
  }
}

// A missing map: the loader's line has no name; the next line has it.
TEST_F(MapPaths, AMissingMapIsNamedByEveryCommandThatLoadsOne) {
  Write("scenario.json", "{\"map\": \"gone.map\"}");
  const struct {
    std::vector<std::string> args;
    std::string names;
  } rows[] = {
      {{"trace", "gone.map", "--tank", "48,48"}, "ai_test trace: cannot load the map gone.map: no such file"},
      {{"bench", "--map", "gone.map", "--seconds", "1"}, "ai_test bench: cannot load the map gone.map: no such file"},
      {{"run", "scenario.json"}, "ai_test run: cannot load the map gone.map: no such file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[0]);
    const ProgramResult r = Run(row.args);
    EXPECT_EQ(r.status, kExitLoadFailed);
    EXPECT_EQ(r.err, "Error No such file or directory\n" + row.names + "\n");
  }
  // The sweep goes on past a map that does not load; its line names the
  // file, and a source given for a map gets its cure too.
  Write("arena.txt", kTextMap);
  const ProgramResult swept = Run({"sweep", "gone.map", "arena.txt", "--seconds", "1", "--json"});
  EXPECT_EQ(swept.status, kExitLoadFailed);
  EXPECT_EQ(swept.err,
            "ai_test sweep: gone.map: Error No such file or directory\n"
            "ai_test sweep: arena.txt: Error \n"
            "ai_test sweep: arena.txt: it is a text map; `ai_test map pack arena.txt arena.map` makes the binary "
            "map to give instead\n");
}

// The loader says no more than "Error " of a file that is no map; every
// command that loads one then gives the reason as `map show` does.
TEST_F(MapPaths, AFileThatIsNoMapGetsItsReasonFromEveryCommand) {
  // Signature, 2 x 2, and 200 name bytes without the terminator.
  std::string bytes = "M";
  bytes += std::string("\x02\x00\x02\x00", 4) + std::string(200, 'a');
  Write("noname.map", bytes);
  Write("bad-sign.map", std::string(20, 'x'));
  Write("scenario.json", "{\"map\": \"noname.map\"}");
  const std::string no_name = "no name terminator among the first 127 name bytes";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"map", "show", "noname.map"}, "ai_test map show: noname.map: " + no_name + "\n"},
      {{"trace", "noname.map", "--tank", "48,48"},
       "Error \nai_test trace: cannot load the map noname.map: " + no_name + "\n"},
      {{"bench", "--map", "noname.map", "--seconds", "1"},
       "Error \nai_test bench: cannot load the map noname.map: " + no_name + "\n"},
      {{"run", "scenario.json"}, "Error \nai_test run: cannot load the map noname.map: " + no_name + "\n"},
      {{"trace", "bad-sign.map", "--tank", "48,48"},
       "Error \nai_test trace: cannot load the map bad-sign.map: first byte is not the signature 0x4D\n"},
      {{"sweep", "noname.map", "--seconds", "1", "--json"},
       "ai_test sweep: noname.map: Error \nai_test sweep: noname.map: " + no_name + "\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[0]);
    const ProgramResult r = Run(row.args);
    EXPECT_EQ(r.status, kExitLoadFailed);
    EXPECT_EQ(r.err, row.err);
  }
}

// `map pack` given what another command reads names that command; the
// import's help lists which character becomes which tile.
TEST_F(MapPaths, PackGivenAGridMapOrABinaryMapNamesTheCommandForIt) {
  Write("open.txt", kOpenGrid);
  const ProgramResult grid = Run({"map", "pack", "open.txt", "out.map"});
  EXPECT_EQ(grid.status, kExitLoadFailed);
  EXPECT_EQ(grid.err,
            "ai_test map pack: open.txt: line 1: expected author, size or tiles; it is a grid map text: "
            "`ai_test map import open.txt out.map` reads it\n");
  ASSERT_EQ(Run({"map", "import", "open.txt", "open.map"}).status, 0);
  const ProgramResult binary = Run({"map", "pack", "open.map", "out.map"});
  EXPECT_EQ(binary.status, kExitLoadFailed);
  EXPECT_NE(binary.err.find("; it is a binary map already: `ai_test map show open.map` prints it as text\n"),
            std::string::npos)
      << binary.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.map"));
  const ProgramResult help = Run({"map", "import", "--help"});
  for (const char* row : {"'.', 'G' and 'S'", "tile 0 (floor)", "'T' and 'W' tile 3 (wall)", "'@' and 'O' tile 4"})
    EXPECT_NE(help.out.find(row), std::string::npos) << row << " in\n" << help.out;
}

}  // namespace
}  // namespace vorlent
