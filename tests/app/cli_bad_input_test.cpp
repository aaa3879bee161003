// Hostile command lines for map, trace, bench, sweep and compare: missing and
// unreadable files, directories, FIFOs and devices, sizes the loader refuses
// or that files declare without holding, numbers outside 16 bits in every
// option and malformed pairs, outputs that cannot be written, displays that
// cannot be opened.
#include <sys/stat.h>
#include <unistd.h>

#include "app/cli/exit_status.h"
#include "tests/app/bad_input.h"

namespace vorlent {
namespace {

using testing::AiTest;
using testing::BadInput;
using testing::ExpectRows;
using testing::Fixtures;
using testing::kMemoryLimitsWork;
using testing::ProgramResult;
using testing::RunOptions;
using testing::RunProgramWith;

// Shared ground of the command line tests. GoogleTest builds a new object for every test, so each
// one starts with its own Fixtures, and a file that one test adds or changes there is not carried
// to the next through fx. A skip raised in SetUp also keeps the test body from running, so the
// bodies can rely on AiTest() naming a program.
class CommandLineBadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST not set";
  }
  Fixtures fx;
};

// A row holds a label, the arguments, the expected exit status, a text the complaint must contain
// and, in some tests, the options of the run. A name with a leading "@" stands for a file of the
// fixture. The rows keep two statuses apart: a file that cannot be loaded gives kExitLoadFailed,
// while a command with a missing word gives kExitBadArguments.
TEST_F(CommandLineBadInput, MapPackAndShow) {
  ExpectRows(
      fx, {
              {"show: missing file", {"map", "show", "@missing.map"}, kExitLoadFailed, "cannot read"},
              {"show: directory", {"map", "show", "@dir.map"}, kExitLoadFailed, "cannot read"},
              {"show: shorter than 10 bytes", {"map", "show", "@short.map"}, kExitLoadFailed, "shorter than 10 bytes"},
              {"show: negative width", {"map", "show", "@negative.map"}, kExitLoadFailed, "negative"},
              {"show: 32767 x 32767 in a short file", {"map", "show", "@huge.map"}, kExitLoadFailed, "last tile"},
              {"pack: missing source", {"map", "pack", "@missing.txt", "@out.map"}, kExitLoadFailed, "cannot read"},
              {"pack: source is a directory", {"map", "pack", "@dir.map", "@out.map"}, kExitLoadFailed, "cannot read"},
              {"pack: size outside 16 bits", {"map", "pack", "@bad-size.txt", "@out.map"}, kExitLoadFailed, "0..32767"},
              {"map: no subcommand", {"map"}, kExitBadArguments, "ai_test map"},
              {"show: no file named", {"map", "show"}, kExitBadArguments, "FILE"},
              {"pack: output missing", {"map", "pack", "@bad-size.txt"}, kExitBadArguments, "OUT"},
          });
}

// The same bad-size.txt that pack refuses with kExitLoadFailed is a kExitBadArguments for import,
// which also has to name the line and column. Only a source that cannot be read at all is a load
// failure here. The size "500x400x" starts like a good one, so it passes only if the reader stops
// early instead of judging the whole text.
TEST_F(CommandLineBadInput, MapImportAndSweepArguments) {
  ExpectRows(
      fx,
      {
          {"import: missing source", {"map", "import", "@missing.txt", "@out.map"}, kExitLoadFailed, "cannot read"},
          {"import: source is a directory", {"map", "import", "@dir.map", "@out.map"}, kExitLoadFailed, "cannot read"},
          {"import: not a grid map",
           {"map", "import", "@bad-size.txt", "@out.map"},
           kExitBadArguments,
           "line 1, column 1"},
          {"import: unknown option",
           {"map", "import", "@bad-size.txt", "@out.map", "--bogus"},
           kExitBadArguments,
           "--bogus"},
          {"sweep: no map named", {"sweep"}, kExitBadArguments, "MAP"},
          {"sweep: zero seconds", {"sweep", "@good.map", "--seconds", "0"}, kExitBadArguments, "--seconds"},
          {"sweep: plot size too small",
           {"sweep", "@good.map", "--plot-size", "10x10"},
           kExitBadArguments,
           "--plot-size"},
          {"sweep: plot size malformed",
           {"sweep", "@good.map", "--plot-size", "500x400x"},
           kExitBadArguments,
           "--plot-size"},
      });
}

// Each row with a bad map carries a valid --tank, so the map is the only thing left to complain
// about. The last two rows are about the number of maps given: none, and the same good one twice,
// which is refused although both names point to one file.
TEST_F(CommandLineBadInput, TraceMapFiles) {
  ExpectRows(fx,
             {
                 {"missing file", {"trace", "@missing.map", "--tank", "48,48"}, kExitLoadFailed, "Error "},
                 {"directory as the map", {"trace", "@dir.map", "--tank", "48,48"}, kExitLoadFailed, "Error "},
                 {"shorter than 10 bytes", {"trace", "@short.map", "--tank", "48,48"}, kExitLoadFailed, "Error"},
                 {"negative width", {"trace", "@negative.map", "--tank", "48,48"}, kExitLoadFailed, "Error "},
                 {"negative height", {"trace", "@negative-height.map", "--tank", "48,48"}, kExitLoadFailed, "Error "},
                 {"no map named", {"trace", "--tank", "48,48"}, kExitBadArguments, "map"},
                 {"two maps named",
                  {"trace", "@good.map", "@good.map", "--tank", "48,48"},
                  kExitBadArguments,
                  "more than one"},
             });
}

TEST_F(CommandLineBadInput, TraceNumbersAndPairs) {
  // Puts a valid map in front of the options, so that a refusal can only come from the options
  // themselves.
  const auto trace = [](std::vector<std::string> opts) {
    std::vector<std::string> args{"trace", "@good.map"};
    args.insert(args.end(), opts.begin(), opts.end());
    return args;
  };
  std::vector<BadInput> rows;
  // Every number of both options, just outside 16 bits on either side.
  for (const char* bad : {"32768", "-32769", "99999999999"}) {
    const std::string b = bad;
    rows.push_back({"tank x " + b, trace({"--tank", b + ",48"}), kExitBadArguments, "--tank"});
    rows.push_back({"tank y " + b, trace({"--tank", "48," + b}), kExitBadArguments, "--tank"});
    rows.push_back({"target c " + b, trace({"--tank", "48,48", "--target", b + ",2"}), kExitBadArguments, "--target"});
    rows.push_back({"target r " + b, trace({"--tank", "48,48", "--target", "2," + b}), kExitBadArguments, "--target"});
  }
  // Each text breaks the form "number,number" in its own way: too few or too many numbers,
  // letters, an empty side, another separator, a space at either end, another base, a fraction,
  // nothing at all.
  for (const char* bad : {"1", "1,2,3", "a,b", ",", "1,", ",1", "1;2", " 1,2", "1,2 ", "0x10,2", "1.5,2", ""}) {
    const std::string b = bad;
    // The --tank row stands alone. The --target row below brings a good --tank with it, since a
    // missing tank is an error too and would hide the one looked for.
    rows.push_back({"tank pair '" + b + "'", trace({"--tank", b}), kExitBadArguments, "--tank"});
    rows.push_back(
        {"target pair '" + b + "'", trace({"--tank", "48,48", "--target", b}), kExitBadArguments, "--target"});
  }
  // The option is the last argument here, so nothing follows that could be taken for its value.
  rows.push_back({"tank without a value", trace({"--tank"}), kExitBadArguments, "--tank"});
  rows.push_back({"target without a value", trace({"--tank", "48,48", "--target"}), kExitBadArguments, "--target"});
  rows.push_back({"no tank", trace({}), kExitBadArguments, "--tank"});
  rows.push_back({"unknown option", trace({"--tank", "48,48", "--speed", "3"}), kExitBadArguments, "--speed"});
  ExpectRows(fx, rows);
}

// The rows about maps ask for one second only, so a bench that wrongly took the file would still
// end soon. Zero seconds is refused like a negative number, and 99999999999 lies above the 32-bit
// limit of 2147483647. The CPU 99999 is a well-formed number, yet it must be refused as an
// argument before any measuring, with the option named.
TEST_F(CommandLineBadInput, BenchOptions) {
  ExpectRows(
      fx, {
              {"missing map", {"bench", "--map", "@missing.map", "--seconds", "1"}, kExitLoadFailed, "Error "},
              {"directory as the map", {"bench", "--map", "@dir.map", "--seconds", "1"}, kExitLoadFailed, "Error "},
              {"negative width", {"bench", "--map", "@negative.map", "--seconds", "1"}, kExitLoadFailed, "Error "},
              {"short map", {"bench", "--map", "@short.map", "--seconds", "1"}, kExitLoadFailed, "Error"},
              {"seconds not a number", {"bench", "--seconds", "abc"}, kExitBadArguments, "--seconds"},
              {"seconds negative", {"bench", "--seconds", "-1"}, kExitBadArguments, "--seconds"},
              {"seconds zero", {"bench", "--seconds", "0"}, kExitBadArguments, "--seconds"},
              {"seconds beyond 32 bits", {"bench", "--seconds", "99999999999"}, kExitBadArguments, "--seconds"},
              {"map without a path", {"bench", "--map"}, kExitBadArguments, "--map"},
              {"unknown option", {"bench", "--speed", "3"}, kExitBadArguments, "--speed"},
              {"pin to a CPU that does not exist",
               {"bench", "--pin", "99999", "--seconds", "1"},
               kExitBadArguments,
               "--pin"},
              {"pin to no number", {"bench", "--pin", "one", "--seconds", "1"}, kExitBadArguments, "--pin"},
              {"pin beyond 32 bits", {"bench", "--pin", "99999999999", "--seconds", "1"}, kExitBadArguments, "--pin"},
          });
}

// compare reads figure files; a map file or a directory is no such file,
// and figures no bench can print are refused.
TEST_F(CommandLineBadInput, CompareFiles) {
  // Each figure is a valid double, but two of them already add up to 2e308, above the largest
  // double of about 1.8e308. A sum or mean over them would be infinite.
  fx.WriteText("huge.jsonl",
               "{\"map\": \"a.map\", \"width\": 4, \"height\": 3, \"figures\": [1e308, 1e308, 1e308, 1e308]}\n");
  fx.WriteText("fraction.jsonl", "{\"second\": 1, \"frames\": 0.5}\n");
  // 17 MiB is 17825792 bytes, just above the limit of 16777216 named in the expected message. The
  // line holds nothing but spaces, so its length is what must be refused.
  fx.WriteText("long-line.jsonl", std::string(17 * 1024 * 1024, ' ') + "\n");
  ExpectRows(fx, {
                     {"figures of 1e308",
                      {"compare", "@huge.jsonl", "@huge.jsonl", "--fail-slower", "5"},
                      kExitBadArguments,
                      "huge.jsonl:1: \"figures\" must hold whole numbers of frames 0 .. 2147483647"},
                     {"half a frame",
                      {"compare", "@fraction.jsonl", "@fraction.jsonl"},
                      kExitBadArguments,
                      "fraction.jsonl:1: \"frames\" must be a whole number"},
                     {"a line of 17 MiB",
                      {"compare", "@long-line.jsonl", "@long-line.jsonl"},
                      kExitBadArguments,
                      "line 1 is longer than 16777216 bytes"},
                     {"a binary map as OLD", {"compare", "@good.map", "@good.map"}, kExitBadArguments, "good.map:1: "},
                     {"a directory", {"compare", "@dir.map", "@good.map"}, kExitBadArguments, "cannot read"},
                     {"a missing file", {"compare", "@missing.json", "@good.map"}, kExitBadArguments, "cannot read"},
                     {"no files", {"compare"}, kExitBadArguments, "OLD"},
                     {"three files", {"compare", "@good.map", "@good.map", "@good.map"}, kExitBadArguments, "good.map"},
                 });
}

// Options with a time limit and, if given, a memory limit in bytes. A memory of 0 means no limit,
// which the callers pass where kMemoryLimitsWork is false.
RunOptions Limited(std::chrono::seconds time, std::size_t memory = 0) {
  RunOptions options;
  options.timeout = time;
  options.memory_limit = memory;
  return options;
}

// Sends stdout to the given path, for instance a full device to provoke a failure, or /dev/null to
// take stdout out of the question when another output is the one under test.
RunOptions StdoutTo(const std::string& path) {
  RunOptions options;
  options.timeout = std::chrono::seconds(20);
  options.stdout_path = path;
  return options;
}

// Starts the program with no stdout at all, as ">&-" does in a shell.
RunOptions StdoutClosed() {
  RunOptions options;
  options.close_stdout = true;
  return options;
}

constexpr std::size_t kMiB = 1024 * 1024;

// Every file the program reads, through every command that reads one: a
// FIFO (whose open would wait for a writer), devices without end, a
// directory and a 4 GB sparse file are each refused at once.
// A day of figures a side (86,400 lines each) is compared within a time and
// a memory ceiling: the bootstrap once re-sorted every figure for each of
// its draws (about a minute in a release build). OLD's second map, only in OLD, is the one line on
// stderr.
TEST_F(CommandLineBadInput, ADayOfFiguresASideWithinItsCeilings) {
  // Both sides get the same figures, so the comparison itself finds nothing slower and must end
  // with kExitOk. 7919 shares no factor with 6000, so the remainders run through all 6000 values
  // before they repeat, and the figures spread over 100000..105999 in mixed order. The largest
  // product, 86400 * 7919 = 684201600, still fits an int.
  std::string old_text, new_text;
  for (int second = 1; second <= 86400; ++second) {
    const std::string frames = std::to_string(100000 + (second * 7919) % 6000);
    old_text += "{\"second\": " + std::to_string(second) + ", \"frames\": " + frames + "}\n";
    new_text += "{\"second\": " + std::to_string(second) + ", \"frames\": " + frames + "}\n";
  }
  const std::string summary = "{\"frames\":1,\"seconds\":86400.0,\"map\":{\"width\":20,\"height\":15}}\n";
  // The extra line for b.map goes into the old file alone, which is what brings up the message
  // expected below.
  fx.WriteText("day-old.jsonl",
               old_text + summary + "{\"map\": \"b.map\", \"width\": 4, \"height\": 3, \"figures\": [1]}\n");
  fx.WriteText("day-new.jsonl", new_text + summary);
  ExpectRows(fx, {{"compare: a day of figures a side",
                   {"compare", "@day-old.jsonl", "@day-new.jsonl"},
                   kExitOk,
                   "map b.map 4x3 only in OLD",
                   // Under AddressSanitizer every line costs tenfold and more.
                   Limited(std::chrono::seconds(kMemoryLimitsWork ? 10 : 90), kMemoryLimitsWork ? 256 * kMiB : 0)}});
}

// The time limit turns an open or read that never returns into a failed row, and the memory limit
// does the same for a file gathered without end. Neither is meant to be reached: every row expects
// the file to be turned down with a message about what it is.
TEST_F(CommandLineBadInput, ReadsThatWouldHaveNoBound) {
  std::vector<BadInput> rows;
  const auto quick = Limited(std::chrono::seconds(10), kMemoryLimitsWork ? 512 * kMiB : 0);
  for (const char* file : {"@fifo.map", "@zero.map", "@urandom.map"}) {
    const std::string f = file;
    // The same file is tried as a map in four commands, as the scenario of run, and as the map
    // named inside a scenario. The last two differ in status: an unusable scenario is a bad
    // argument, but a good scenario with an unusable map is a failed load.
    rows.push_back({"show " + f, {"map", "show", f}, kExitLoadFailed, "not a regular file", quick});
    rows.push_back({"pack " + f, {"map", "pack", f, "@out.map"}, kExitLoadFailed, "not a regular file", quick});
    rows.push_back({"trace " + f, {"trace", f, "--tank", "48,48"}, kExitLoadFailed, "not a regular file", quick});
    rows.push_back({"bench " + f, {"bench", "--map", f, "--seconds", "1"}, kExitLoadFailed, "not a regular", quick});
    rows.push_back({"run " + f, {"run", f}, kExitBadArguments, "not a regular file", quick});
    rows.push_back({"scenario map " + f,
                    {"run", "@scenario-" + f.substr(1) + ".json"},
                    kExitLoadFailed,
                    "not a regular file",
                    quick});
    // Taking off the "@" gives the bare file name, so "@fifo.map" leads to scenario-fifo.map.json
    // with "fifo.map" inside. The file has to exist only when ExpectRows runs the rows, so writing
    // it after they are listed is early enough.
    fx.WriteText("scenario-" + f.substr(1) + ".json", "{\"map\": \"" + f.substr(1) + "\"}");
  }
  // Held in memory whole, 4 GB would break the 512 MiB ceiling, so these rows pass only if the
  // size or the first bytes are judged before the rest is read.
  rows.push_back({"show 4 GB sparse", {"map", "show", "@sparse.map"}, kExitLoadFailed, "signature", quick});
  rows.push_back({"pack 4 GB sparse", {"map", "pack", "@sparse.map", "@out.map"}, kExitLoadFailed, "longer", quick});
  rows.push_back({"trace 4 GB sparse", {"trace", "@sparse.map", "--tank", "48,48"}, kExitLoadFailed, "Error", quick});
  rows.push_back({"run 4 GB sparse", {"run", "@sparse.map"}, kExitBadArguments, "larger than", quick});
  rows.push_back({"run: scenario is a FIFO", {"run", "@fifo.map"}, kExitBadArguments, "FIFO", quick});
  rows.push_back({"import: a FIFO", {"map", "import", "@fifo.map", "@out.map"}, kExitLoadFailed, "FIFO", quick});
  rows.push_back(
      {"import: 4 GB sparse", {"map", "import", "@sparse.map", "@out.map"}, kExitLoadFailed, "larger", quick});
  // The sweep's table names the map that failed, on stdout by design.
  RunOptions table_aside = quick;
  // A copy of quick, so the sweep keeps both limits and only its stdout goes elsewhere.
  table_aside.stdout_path = "/dev/null";
  rows.push_back({"sweep: a FIFO", {"sweep", "@fifo.map", "--seconds", "1"}, kExitLoadFailed, "FIFO", table_aside});
  rows.push_back({"compare: a FIFO", {"compare", "@fifo.map", "@good.map"}, kExitBadArguments, "FIFO", quick});
  rows.push_back({"compare: /dev/zero", {"compare", "@zero.map", "@good.map"}, kExitBadArguments, "device", quick});
  rows.push_back({"compare: 4 GB sparse", {"compare", "@sparse.map", "@good.map"}, kExitBadArguments, "larger", quick});
  ExpectRows(fx, rows);
}

// Sizes a file declares but does not hold: nothing is allocated for them,
// and where memory does run out the end is error 7 or one line, never an
// abort.
TEST_F(CommandLineBadInput, MemorySizedByADeclaredNumber) {
  // Without a working limit the rows that expect memory to run out could not fail as they must, so
  // the whole test is skipped.
  if (!kMemoryLimitsWork) GTEST_SKIP() << "no memory limit under AddressSanitizer";
  const auto small = Limited(std::chrono::seconds(20), 512 * kMiB);
  // Room for the 1 GB map a 10-byte file declares, not for its route grids.
  const auto map_only = Limited(std::chrono::seconds(60), 1536 * kMiB);
  // 32767 x 32767 is 1073676289 cells, about 1 GiB at a byte each. Under 512 MiB, pack and show
  // must refuse the declared size without reserving it. Trace and bench do accept the same 10-byte
  // file that show turns down, and their 1536 MiB leave only some 512 MiB after the map, so they
  // must end with Error 7. The last row expects a bad argument, not a run error: the size of the
  // picture has to be judged first.
  ExpectRows(fx,
             {
                 {"pack: 32767 x 32767 declared, one row given",
                  {"map", "pack", "@huge.txt", "@out.map"},
                  kExitLoadFailed,
                  "row 1 has 1 cells",
                  small},
                 {"show: 32767 x 32767 in 10 bytes", {"map", "show", "@huge.map"}, kExitLoadFailed, "last tile", small},
                 {"trace: 32767 x 32767 in 10 bytes",
                  {"trace", "@huge.map", "--tank", "48,48"},
                  kExitRunError,
                  "Error 7",
                  map_only},
                 {"bench: 32767 x 32767 in 10 bytes",
                  {"bench", "--map", "@huge.map", "--seconds", "1"},
                  kExitRunError,
                  "Error 7",
                  map_only},
                 {"trace: the picture judged before the trace",
                  {"trace", "@wide.map", "--tank", "48,48", "--png", "@wide.png"},
                  kExitBadArguments,
                  "too large",
                  small},
             });
}

// Every command that writes, with its output on a full device or closed:
// the loss is reported with one line and status 4.
TEST_F(CommandLineBadInput, OutputsThatCannotBeWritten) {
  std::vector<BadInput> rows;
  // Each entry is run twice below, once into a full device and once with stdout closed. The help
  // texts are included because they are output too, and losing them must not end with success.
  const std::vector<std::vector<std::string>> writers = {
      {"map", "show", "@good.map"},
      {"trace", "@good.map", "--tank", "48,48"},
      {"run", "@good.json"},
      {"bench", "--map", "@good.map", "--seconds", "1"},
      {"--help"},
      {"bench", "--help"},
      {"compare", "@figures.jsonl", "@figures.jsonl"},
      {"sweep", "@good.map", "--seconds", "1"},
      {"sweep", "@good.map", "--seconds", "1", "--json"},
  };
  // A warm-up second and seven steady ones, enough for a verdict.
  std::string figures;
  // The frames run from 101 to 108 and add up to 836 over 8 seconds, which is what the summary
  // line appended below states. The two have to agree if the lines or their number change.
  for (int second = 1; second <= 8; ++second)
    figures += "{\"second\": " + std::to_string(second) + ", \"frames\": " + std::to_string(100 + second) + "}\n";
  fx.WriteText("grid.map", "type octile\nheight 1\nwidth 2\nmap\n..\n");
  fx.WriteText("figures.jsonl", figures + "{\"frames\":836,\"seconds\":8,\"map\":{\"width\":4,\"height\":3}}\n");
  for (const auto& args : writers) {
    // The label takes the first two arguments only, so the two sweep entries share a name in the
    // messages.
    const std::string name = args[0] + (args.size() > 1 ? " " + args[1] : "");
    // /dev/full can be opened, but every write to it fails for lack of space. The loss therefore
    // shows only if the program checks its writes, including whatever is flushed last.
    rows.push_back({name + " > /dev/full", args, kExitOutputFailed, "No space left", StdoutTo("/dev/full")});
    rows.push_back({name + " >&-", args, kExitOutputFailed, "cannot write", StdoutClosed()});
  }
  rows.push_back(
      {"pack OUT /dev/full", {"map", "pack", "@good.txt", "/dev/full"}, kExitOutputFailed, "/dev/full: No space left"});
  // Opening a FIFO for writing waits until someone reads it, so a plain open would hang here. The
  // time limit makes that a failure.
  rows.push_back({"pack OUT a FIFO nobody reads",
                  {"map", "pack", "@good.txt", "@fifo.map"},
                  kExitOutputFailed,
                  "fifo.map",
                  Limited(std::chrono::seconds(10))});
  rows.push_back({"pack OUT a directory", {"map", "pack", "@good.txt", "@dir.map"}, kExitOutputFailed, "dir.map"});
  // With stdout at /dev/null the picture is the one output that can fail, so the status and the
  // message must come from it. The plot and trace rows below do the same.
  rows.push_back({"run --png /dev/full",
                  {"run", "@good.json", "--png", "/dev/full"},
                  kExitOutputFailed,
                  "/dev/full: No space left",
                  StdoutTo("/dev/null")});
  rows.push_back({"sweep --plot /dev/full",
                  {"sweep", "@good.map", "--seconds", "1", "--plot", "/dev/full"},
                  kExitOutputFailed,
                  "/dev/full: No space left",
                  StdoutTo("/dev/null")});
  rows.push_back({"map import OUT /dev/full",
                  {"map", "import", "@grid.map", "/dev/full"},
                  kExitOutputFailed,
                  "/dev/full: No space left"});
  rows.push_back({"trace --png /dev/full",
                  {"trace", "@good.map", "--tank", "48,48", "--png", "/dev/full"},
                  kExitOutputFailed,
                  "/dev/full: No space left",
                  StdoutTo("/dev/null")});
  // A reader that goes away with SIGPIPE ignored: the bench stops, even one
  // asked to run for 68 years, and has reserved nothing for them.
  RunOptions pipe = Limited(std::chrono::seconds(20), kMemoryLimitsWork ? 512 * kMiB : 0);
  // The run must end because its reader has left, long before the time asked for. One byte for
  // each of 2147483647 seconds would already be 2 GiB, four times the memory limit, so storage set
  // aside in advance would show.
  pipe.stdout_reader_leaves = true;
  rows.push_back({"bench | head -1", {"bench", "--map", "@good.map"}, kExitOutputFailed, "Broken pipe", pipe});
  rows.push_back({"bench --seconds 2147483647 | head -1",
                  {"bench", "--map", "@good.map", "--seconds", "2147483647"},
                  kExitOutputFailed,
                  "Broken pipe",
                  pipe});
  ExpectRows(fx, rows);
}

// Input that would otherwise be half read, and numbers read alike by every
// option.
TEST_F(CommandLineBadInput, QuietlyHalfReadInputAndNumbers) {
  // A reader that stops at the first odd character would take "0x2" as 0, "1e9" as 1 and "2.0" as
  // 2, and go on with a number nobody typed. The whole text has to be a plain integer, without
  // even a plus sign. The last row is the contrast: 40000 is an integer but above 32767, so it
  // must be called outside the range.
  ExpectRows(
      fx, {
              {"bench --map \"\"", {"bench", "--map", ""}, kExitBadArguments, "--map"},
              {"bench --seconds 0x2", {"bench", "--seconds", "0x2"}, kExitBadArguments, "not an integer"},
              {"bench --seconds 1e9", {"bench", "--seconds", "1e9"}, kExitBadArguments, "not an integer"},
              {"bench --seconds +2", {"bench", "--seconds", "+2"}, kExitBadArguments, "not an integer"},
              {"bench --seconds 2.0", {"bench", "--seconds", "2.0"}, kExitBadArguments, "not an integer"},
              {"bench --pin 0x1", {"bench", "--pin", "0x1"}, kExitBadArguments, "not an integer"},
              {"sweep --seconds 0x2", {"sweep", "@good.map", "--seconds", "0x2"}, kExitBadArguments, "not an integer"},
              {"trace --tank 1e9,2", {"trace", "@good.map", "--tank", "1e9,2"}, kExitBadArguments, "not an integer"},
              {"trace --tank 0x10,2", {"trace", "@good.map", "--tank", "0x10,2"}, kExitBadArguments, "not an integer"},
              {"trace --target 2,40000",
               {"trace", "@good.map", "--tank", "48,48", "--target", "2,40000"},
               kExitBadArguments,
               "outside"},
          });
}

// An unknown platform or a display that cannot be reached ends like no
// display at all: the hint, status 2, no abort.
TEST_F(CommandLineBadInput, DisplaysThatCannotBeOpened) {
  // The empty values override whatever the tester's own session has set, so the program cannot
  // reach a real display by another way. Names under .invalid are reserved and never resolve,
  // which makes the second case fail at the host name; the third names a display on the local
  // machine.
  const std::vector<std::vector<std::pair<std::string, std::string>>> envs = {
      {{"QT_QPA_PLATFORM", "nosuchplatform"}},
      {{"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", "nosuchhost.invalid:0"}},
      {{"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":97"}},
  };
  for (const auto& env : envs) {
    RunOptions options;
    options.timeout = std::chrono::seconds(30);
    options.env = env;
    // Started without arguments, unlike the other runs in these tests.
    const ProgramResult r = RunProgramWith({AiTest()}, options);
    // The last pair is the one that tells the cases apart: the platform in the first, DISPLAY in
    // the other two.
    SCOPED_TRACE(env.back().first + "=" + env.back().second);
    // Checked first, because the signal and status of a run that was cut off say nothing about how
    // the program ends by itself.
    ASSERT_FALSE(r.timed_out);
    // Qt aborts the process when it finds no usable platform plugin, which would show here as a
    // signal. The program has to notice the missing display before that happens.
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, kExitBadArguments) << r.err;
    EXPECT_NE(r.err.find("ai_test bench --seconds 10"), std::string::npos) << r.err;
  }
}

// chmod 000 keeps out everyone but root, so as root the case cannot be made.
TEST_F(CommandLineBadInput, UnreadableMapFile) {
  // Uses the effective user, since that is the one file permissions are checked against.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  const std::string path = fx.Expand("@good.map");
  // The mode must change before the rows run. The content stays a good map, so the missing read
  // permission is the only reason left for a refusal.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  ExpectRows(fx, {
                     {"trace", {"trace", "@good.map", "--tank", "48,48"}, kExitLoadFailed, "Error "},
                     {"bench", {"bench", "--map", "@good.map", "--seconds", "1"}, kExitLoadFailed, "Error "},
                     {"map show", {"map", "show", "@good.map"}, kExitLoadFailed, "cannot read"},
                 });
}

}  // namespace
}  // namespace vorlent
