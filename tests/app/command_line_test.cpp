// What every command's argument reader shares, through the real program:
// the same --help, the same refusal of an option given twice, `--` before a
// file whose name starts with a dash, and `ai_test --version`.
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>

#include "app/cli/exit_status.h"
#include "tests/app/bad_input.h"

namespace vorlent {
namespace {

using testing::AiTest;
using testing::ExpectRows;
using testing::Fixtures;
using testing::ProgramResult;

// A build without Qt has no view command, only a line saying so.
bool NoViewHere(const std::string& command, const ProgramResult& r) {
  // The whole of stderr must equal this one line, so a view command that fails for another reason
  // is still tested. The exit status is not looked at here.
  return command == "view" && r.err == "ai_test: this build has no view window.\n";
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  }
  // Runs ai_test in the fixture folder, so that a bare name such as
  // "-dash.map" is a file there.
  ProgramResult RunHere(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{AiTest()};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::RunProgram(argv, std::chrono::seconds(20), fx.dir().string());
  }
  // A command line refused as a bad argument: nothing on stdout, exactly
  // `err` on stderr.
  struct Refusal {
    std::vector<std::string> args;
    std::string err;
  };
  void ExpectRefusals(const std::vector<Refusal>& rows) const {
    for (const Refusal& row : rows) {
      SCOPED_TRACE(row.args[0]);
      const ProgramResult r = RunHere(row.args);
      EXPECT_EQ(r.status, kExitBadArguments);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, row.err);
    }
  }
  Fixtures fx;
};

TEST_F(CommandLine, VersionIsOneLineFromTheBuild) {
  const ProgramResult r = RunHere({"--version"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // Equality rather than a search: a second line, or a missing newline at the end, fails.
  // VORLENT_VERSION must be a macro that expands to a string.
  EXPECT_EQ(r.out, std::string("ai_test ") + VORLENT_VERSION + "\n");
  EXPECT_EQ(r.err, "");
  ExpectRows(fx, {{"--version with an argument", {"--version", "x"}, kExitBadArguments, "--version"}});
}

// What CLI11 would print of its own: type labels, validator texts, its
// headings and marks.
const char* const kRawLabels[] = {"INT",          "UINT",        "TEXT",   "FLOAT",     "REQUIRED", " in [",
                                  "not in range", "Positionals", "Needs:", "Excludes:", "VALUE",    ".000000"};

TEST_F(CommandLine, EveryCommandHasTheSameReadableHelp) {
  const std::vector<std::vector<std::string>> commands = {
      {},      {"bench"}, {"compare"}, {"map"},  {"map", "import"}, {"map", "pack"}, {"map", "show"},
      {"run"}, {"sweep"}, {"trace"},   {"view"},
  };
  for (const auto& command : commands) {
    std::string name = "ai_test";
    for (const std::string& word : command) name += " " + word;
    SCOPED_TRACE(name);
    for (const char* flag : {"--help", "-h"}) {
      std::vector<std::string> args = command;
      args.push_back(flag);
      const ProgramResult r = RunHere(args);
      if (!command.empty() && NoViewHere(command[0], r)) continue;
      EXPECT_EQ(r.status, kExitOk) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_NE(r.out.find("\n\nUsage: " + name), std::string::npos) << r.out;
      for (const char* heading : {"\nOptions:\n", "\n  -h, --help  ", "\nExamples:\n  ", "\nExit status:\n  0  "})
        EXPECT_NE(r.out.find(heading), std::string::npos) << heading << " in\n" << r.out;
      // Every example is a command line of this command.
      const std::size_t examples = r.out.find("\nExamples:\n");
      const std::string first_example = r.out.substr(examples + 11, r.out.find('\n', examples + 11) - examples - 11);
      EXPECT_EQ(first_example.rfind("  " + (command.empty() ? std::string("ai_test ") : name), 0), 0u) << first_example;
      for (const char* raw : kRawLabels) EXPECT_EQ(r.out.find(raw), std::string::npos) << raw << " in\n" << r.out;
      for (std::size_t at = 0, end; at < r.out.size(); at = end + 1) {
        end = r.out.find('\n', at);
        EXPECT_LE(end - at, 80u) << r.out.substr(at, end - at);
      }
    }
  }
}

TEST_F(CommandLine, HelpMarksWhatIsRequiredAndNamesValuesPlainly) {
  const ProgramResult trace = RunHere({"trace", "--help"});
  EXPECT_NE(trace.out.find("Usage: ai_test trace MAP --tank X,Y [--target C,R] [--png FILE]\n"), std::string::npos)
      << trace.out;
  EXPECT_NE(trace.out.find("\n  --tank X,Y  "), std::string::npos) << trace.out;
  // The match begins with the newline before the entry, so the search for the entry's end starts
  // at tank + 1. "(required)" must then stand on that same line, not somewhere further down.
  const std::size_t tank = trace.out.find("\n  --tank X,Y  ");
  EXPECT_NE(trace.out.substr(tank, trace.out.find('\n', tank + 1) - tank).find("(required)"), std::string::npos);
  // The counterpart for an optional option: the mark must not follow --target's value name.
  EXPECT_EQ(trace.out.find("--target C,R  (required)"), std::string::npos);
  const ProgramResult bench = RunHere({"bench", "--help"});
  for (const char* term : {"\n  --map FILE  ", "\n  --seconds S  ", "\n  --pin CPU  ", "\n  --json  "})
    EXPECT_NE(bench.out.find(term), std::string::npos) << term << " in\n" << bench.out;
}

// A slip of the keyboard is refused in one line that names the nearest
// option or command, never the whole usage; a range in plain numbers.
TEST_F(CommandLine, ASlipIsNamedWithTheNearestNameInOneLine) {
  const std::vector<Refusal> rows = {
      {{"bench", "--second", "1"}, "ai_test bench: unknown option '--second'; did you mean '--seconds'?\n"},
      {{"bench", "--sec=1"}, "ai_test bench: unknown option '--sec'; did you mean '--seconds'?\n"},
      {{"bench", "--xyz"}, "ai_test bench: unknown option '--xyz' (ai_test bench --help lists the options)\n"},
      {{"bnech"}, "ai_test: unknown command 'bnech'; did you mean 'bench'?\n"},
      {{"tarce", "good.map"}, "ai_test: unknown command 'tarce'; did you mean 'trace'?\n"},
      {{"xyzzy"}, "ai_test: unknown command 'xyzzy' (ai_test --help lists the commands)\n"},
      {{"--verison"}, "ai_test: unknown option '--verison'; did you mean '--version'?\n"},
      {{"trace", "good.map", "--tnak", "48,48"}, "ai_test trace: unknown option '--tnak'; did you mean '--tank'?\n"},
      {{"trace", "good.map", "--tank", "-16,-16", "--trget", "2,2"},
       "ai_test trace: unknown option '--trget'; did you mean '--target'?\n"},
      {{"map", "pakc", "a.txt", "b.map"}, "ai_test map: unknown command 'pakc'; did you mean 'pack'?\n"},
      {{"map", "import", "a.txt", "b.map", "--rnig"},
       "ai_test map import: unknown option '--rnig'; did you mean '--ring'?\n"},
      {{"sweep", "good.map", "--plot-siz", "100x100"},
       "ai_test sweep: unknown option '--plot-siz'; did you mean '--plot-size'?\n"},
      {{"compare", "a.json", "b.json", "--threshold", "200"}, "ai_test compare: --threshold: 200 is outside 0..100\n"},
      {{"bench", "--seconds", "0"}, "ai_test bench: --seconds: 0 is outside 1..2147483647\n"},
      {{"sweep", "good.map", "--seconds", "86401"}, "ai_test sweep: --seconds: 86401 is outside 1..86400\n"},
      {{"run", "good.json", "--png", "a.png", "--scale", "9"}, "ai_test run: --scale: 9 is outside 1..8\n"},
      {{"run", "good.json", "--png", "a.png", "--route", "13"}, "ai_test run: --route: 13 is outside 1..12\n"},
  };
  ExpectRefusals(rows);
  EXPECT_FALSE(std::filesystem::exists(fx.dir() / "a.png"));
}

// Each row gives one option twice; every command refuses it in one line that
// names the option, and all in the same words.
TEST_F(CommandLine, EveryCommandRefusesARepeatedOptionAlike) {
  struct Row {
    std::vector<std::string> args;
    std::string option;
  };
  const std::vector<Row> rows = {
      {{"bench", "--seconds", "1", "--seconds", "2"}, "--seconds"},
      {{"bench", "--seconds=1", "--seconds=1"}, "--seconds"},
      {{"bench", "--map", "good.map", "--map", "good.map"}, "--map"},
      {{"bench", "--json", "--json", "--seconds", "1"}, "--json"},
      {{"bench", "--phases", "--seconds", "1", "--phases"}, "--phases"},
      {{"bench", "--pin", "0", "--pin", "0", "--seconds", "1"}, "--pin"},
      {{"compare", "a.json", "b.json", "--threshold", "1", "--threshold", "2"}, "--threshold"},
      {{"compare", "a.json", "b.json", "--fail-slower", "1", "--fail-slower=1"}, "--fail-slower"},
      {{"compare", "a.json", "b.json", "--json", "--json"}, "--json"},
      {{"map", "import", "a.txt", "b.map", "--ring", "--ring"}, "--ring"},
      {{"map", "import", "a.txt", "b.map", "--author", "x", "--author=y"}, "--author"},
      {{"sweep", "good.map", "--seconds", "1", "--seconds", "1"}, "--seconds"},
      {{"sweep", "good.map", "--json", "--json"}, "--json"},
      {{"sweep", "good.map", "--plot", "a.png", "--plot", "a.png"}, "--plot"},
      {{"trace", "good.map", "--tank", "48,48", "--tank", "48,48"}, "--tank"},
      {{"view", "good.map", "--scale", "1", "--scale", "2"}, "--scale"},
      {{"view", "good.map", "--paused", "--paused"}, "--paused"},
      {{"trace", "good.map", "--tank", "48,48", "--target", "2,2", "--target=3,3"}, "--target"},
      {{"trace", "good.map", "--tank", "48,48", "--png", "a.png", "--png", "b.png"}, "--png"},
  };
  std::string words;  // what follows "OPTION " in the first row
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[0] + " " + row.option);
    const ProgramResult r = RunHere(row.args);
    if (NoViewHere(row.args[0], r)) continue;
    EXPECT_EQ(r.status, kExitBadArguments) << r.err;
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    const std::string command = row.args[0] == "map" ? "map " + row.args[1] : row.args[0];
    const std::string prefix = "ai_test " + command + ": " + row.option + " ";
    ASSERT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    const std::string rest = r.err.substr(prefix.size());
    if (words.empty()) words = rest;
    EXPECT_EQ(rest, words);
  }
  EXPECT_EQ(words, "is given more than once; give it once\n");
  EXPECT_FALSE(std::filesystem::exists(fx.dir() / "a.png"));
}

// The argument reader's own words never reach the user: every refusal is
// "ai_test CMD: ..." with what to do, the command named in full.
TEST_F(CommandLine, RefusalsAreInTheProgramsOwnWords) {
  const std::vector<Refusal> rows = {
      {{"bench", "--pin", "1", "--pin", "2"}, "ai_test bench: --pin is given more than once; give it once\n"},
      {{"bench", "extra"}, "ai_test bench: unexpected argument 'extra' (ai_test bench --help)\n"},
      {{"bench", "extra", "more"}, "ai_test bench: unexpected argument 'extra' and 1 more (ai_test bench --help)\n"},
      {{"run", "good.json", "--png"}, "ai_test run: --png needs FILE after it (ai_test run --help)\n"},
      {{"run", "good.json", "--every", "2"}, "ai_test run: --every needs --frames too (ai_test run --help)\n"},
      {{"sweep"}, "ai_test sweep: missing MAP (ai_test sweep --help)\n"},
      {{"map"}, "ai_test map: needs a command: pack, show or import (ai_test map --help)\n"},
      {{"map", "pack", "a.txt"}, "ai_test map pack: missing OUT (ai_test map pack --help)\n"},
      {{"bench", "--" + std::string(1000, 'x')},
       "ai_test bench: unknown option '--" + std::string(62, 'x') + "...' (ai_test bench --help lists the options)\n"},
      {{std::string(1000, 'x')},
       "ai_test: unknown command '" + std::string(64, 'x') + "...' (ai_test --help lists the commands)\n"},
  };
  ExpectRefusals(rows);
  // A long value in a refusal of the command's own keeps its start and end.
  const ProgramResult seconds = RunHere({"bench", "--seconds", std::string(5000, '1')});
  EXPECT_EQ(seconds.status, kExitBadArguments);
  EXPECT_LE(seconds.err.size(), 400u) << seconds.err.substr(0, 500);
  EXPECT_TRUE(seconds.err.ends_with(" is outside 1..2147483647\n")) << seconds.err.substr(0, 500);
  // --verbose goes with --version in either order.
  EXPECT_EQ(RunHere({"--verbose", "--version"}).out, RunHere({"--version", "--verbose"}).out);
  EXPECT_EQ(RunHere({"--verbose", "--version"}).status, 0);
}

// Help fits the terminal COLUMNS gives; a command line of an example that
// does not fit goes on after a backslash, so it still pastes as one.
TEST_F(CommandLine, HelpIsWrappedToColumns) {
  for (const char* columns : {"50", "200"}) {
    SCOPED_TRACE(columns);
    ::setenv("COLUMNS", columns, 1);
    const ProgramResult r = RunHere({"run", "--help"});
    ::unsetenv("COLUMNS");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t width = std::stoul(columns);
    std::size_t widest = 0;
    for (std::size_t at = 0, end; at < r.out.size(); at = end + 1) {
      end = r.out.find('\n', at);
      const std::string line = r.out.substr(at, end - at);
      // Only a single word longer than the page may overrun it.
      if (line.find(' ', line.find_first_not_of(' ')) != std::string::npos) {
        EXPECT_LE(line.size(), width) << line;
      }
      widest = std::max(widest, line.size());
    }
    if (width == 200) {
      EXPECT_GT(widest, 80u) << "the page is as wide as COLUMNS allows";
    }
    if (width == 50) {
      EXPECT_NE(r.out.find("  ai_test run examples/session-duel.json \\\n"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("Usage: ai_test run SCENARIO.json [--png FILE]\n"), std::string::npos) << r.out;
    }
  }
}

// A file whose name starts with a dash follows `--`; without it the name
// reads as an option and the command line is refused.
TEST_F(CommandLine, DoubleDashBeforeAFileNamedWithADash) {
  // copy_file without options fails if the target exists, so the folder must not hold -good.map
  // yet.
  std::filesystem::copy_file(fx.dir() / "good.map", fx.dir() / "-good.map");
  fx.WriteText("-map.txt", "author \"d\"\nsize 2 1\ntiles chars\n.#\n");
  // The map's name inside the scenario starts with a dash as well. It is read from JSON, not from
  // the command line, so it needs no `--`.
  fx.WriteText("-scenario.json", "{\"map\": \"-good.map\", \"frames\": 2}");
  struct Row {
    std::vector<std::string> args;
    // The beginning of the expected stdout. An empty string matches any output, so the pack and
    // bench rows check only the status.
    std::string out_starts;
  };
  // One `--` covers all the names after it: in the pack row both the input and the output start
  // with a dash.
  const std::vector<Row> rows = {
      {{"trace", "--tank", "48,48", "--", "-good.map"}, "cell 2 2\nscans "},
      {{"map", "show", "--", "-good.map"}, "author \"ok\"\nsize 3 3\n"},
      {{"map", "pack", "--", "-map.txt", "-packed.map"}, ""},
      {{"run", "--", "-scenario.json"}, "{\"bullets\": ["},
      // bench names its map as an option's value, which may start with a dash.
      {{"bench", "--seconds", "1", "--map", "-good.map"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[0] + " " + row.args[1]);
    const ProgramResult r = RunHere(row.args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out.rfind(row.out_starts, 0), 0u) << r.out.substr(0, 200);
  }
  // Depends on the pack row above having run, and shows that the output kept its literal name.
  EXPECT_TRUE(std::filesystem::exists(fx.dir() / "-packed.map"));
  // compare takes both names as files: the first is then missing, by name.
  const ProgramResult compared = RunHere({"compare", "--", "-old.json", "-new.json"});
  // Neither file is written by this test. An error about reading -old.json, instead of one about
  // an unknown option, proves the name was taken as a file.
  EXPECT_EQ(compared.status, kExitBadArguments);
  EXPECT_EQ(compared.err, "ai_test compare: cannot read -old.json: No such file or directory\n");
  // These files exist and were accepted above after `--`, so a refusal here comes from the dash
  // and not from a missing file.
  const std::map<std::string, std::vector<std::string>> without = {
      {"trace", {"trace", "--tank", "48,48", "-good.map"}},
      {"map show", {"map", "show", "-good.map"}},
      {"run", {"run", "-scenario.json"}},
  };
  for (const auto& [label, args] : without) {
    SCOPED_TRACE(label + " without --");
    const ProgramResult r = RunHere(args);
    EXPECT_EQ(r.status, kExitBadArguments) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

}  // namespace
}  // namespace vorlent
