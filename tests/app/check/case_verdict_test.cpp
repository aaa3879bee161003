// The verdict on a case from runs made up here: what each way a run can end
// gives, the tracers' agreement, and --update's writes.
#include "app/check/case_verdict.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

using ::vorlent::testing::ReadWhole;
using ::vorlent::testing::TempDir;

// The two values of x, 10 and 48, each occur once, so a test can change either by a plain text
// search. Reasons name a tank by its place in the array, counted from 0, and not by its "index"
// member: the 48 of the tank with index 2 is reported as tanks[1].x.
const std::string kState = R"({"frames": 3, "error": null, "tanks": [{"index": 1, "x": 10}, {"index": 2, "x": 48}]})";

// Builds a finished run by hand, with no process behind it: it started, left this output and ended
// with this status. Tests set further flags on the result for the other endings. An empty tracer
// name keeps the tracer out of the reason.
TracerRun Printed(const std::string& out, int status = 0, const std::string& tracer = "") {
  TracerRun r;
  r.tracer = tracer;
  r.child.started = true;
  r.child.status = status;
  r.child.out = out;
  return r;
}

// The expected files of one case in a folder of its own. A null argument leaves that file
// unwritten and its flag false, but the path is filled in all the same, since errors name it and
// an update writes to it. The scenario itself is never created: JudgeCase gets runs that are
// already over.
struct CaseFiles {
  TempDir dir;
  CheckCase c;
  explicit CaseFiles(const char* state, const char* out = nullptr) {
    const std::string name = (dir.path() / "case").string();
    c = {name, name + ".json", name + ".state.json", name + ".out", state != nullptr, out != nullptr};
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // JudgeCase reads it. Binary mode keeps line breaks as given, which the byte for byte tests
    // need.
    if (state != nullptr) std::ofstream(c.state_path, std::ios::binary) << state;
    if (out != nullptr) std::ofstream(c.out_path, std::ios::binary) << out;
  }
};

// Changes the first occurrence only. The text must contain it: otherwise find gives npos and
// replace throws std::out_of_range, so a mistyped pattern can't pass unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

TEST(JudgeCase, EachWayARunEndsGivesItsVerdict) {
  // Carries signal 9 as well as the timeout flag, as a run killed at its limit does. The reason
  // expected below is the time limit, so that flag has to be looked at before the signal.
  TracerRun late = Printed("");
  late.child.timed_out = true;
  late.child.signal = 9;
  TracerRun killed = Printed("", -1);
  killed.child.signal = 11;
  // The expected reason is this message without its "ai_test run: " start and its line break.
  TracerRun refused = Printed("", 2);
  refused.child.err = "ai_test run: case.json: tanks[2].x: 70000 is outside -32768..32767\n";
  // Left at its defaults apart from the error, so it does not count as started. Its error is then
  // the whole reason, while that of the overflowing run, which did start, gets "run: " in front.
  TracerRun unstarted;
  unstarted.child.error = "cannot start ai_test: No such file or directory";
  TracerRun overflowing = Printed("{", -1);
  overflowing.child.error = "it wrote more than 10 bytes";
  TracerRun stopped = Printed("", -1);
  stopped.child.stopped = true;
  // Differs from the run above in its flags: a stopped run makes the case skipped, while one
  // interrupted by itself is an error, though both leave the status at -1.
  TracerRun interrupted = Printed("", -1);
  interrupted.child.signal = 2;
  interrupted.child.interrupted = true;
  // Both tanks are off here, 10 to 11 and 48 to 51. The reason spells out the first difference and
  // counts the rest, hence "(and 1 more)".
  const std::string two_off = Replaced(Replaced(kState, "\"x\": 10", "\"x\": 11"), "\"x\": 48", "\"x\": 51");
  const struct {
    const char* name;
    TracerRun run;
    Verdict verdict;
    std::string reason;
  } cases[] = {
      {"equal", Printed(kState), Verdict::kOk, ""},
      {"a run-time error in both is no fault", Printed(kState, 3), Verdict::kOk, ""},
      {"one member", Printed(Replaced(kState, "48", "51")), Verdict::kFail, "tanks[1].x: expected 48, got 51"},
      {"two members", Printed(two_off), Verdict::kFail, "tanks[0].x: expected 10, got 11 (and 1 more)"},
      {"no state printed", Printed("Error 7\n", 0), Verdict::kError, "run printed no state (no JSON object)"},
      {"the time limit", late, Verdict::kError, "ended by the time limit of 1.5 s"},
      {"a crash", killed, Verdict::kError, "run was ended by signal 11"},
      {"a refused scenario", refused, Verdict::kError, "case.json: tanks[2].x: 70000 is outside -32768..32767"},
      {"a map that did not load", Printed("", 1), Verdict::kError, "run exited with status 1"},
      {"no start", unstarted, Verdict::kError, "cannot start ai_test: No such file or directory"},
      {"too much output", overflowing, Verdict::kError, "run: it wrote more than 10 bytes"},
      {"an interrupt", stopped, Verdict::kSkipped, ""},
      {"an interrupt of the run alone", interrupted, Verdict::kError, "run was ended by an interrupt"},
  };
  // One set of files serves every row, because without update judging leaves them unchanged.
  const CaseFiles files(kState.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit is only wording here, as no run is waited for: 1500 ms appears as "1.5 s" in the
    // timeout row.
    const CaseResult result = JudgeCase(files.c, {c.run}, {std::chrono::milliseconds(1500), false});
    EXPECT_EQ(result.verdict, c.verdict);
    EXPECT_EQ(result.reason, c.reason);
  }
}

TEST(JudgeCase, AnOutCaseIsComparedLineByLine) {
  const CaseFiles files(nullptr, "first\nsecond\nthird\n");
  const auto judged = [&](const std::string& out) { return JudgeCase(files.c, {Printed(out)}, {}); };
  EXPECT_EQ(judged("first\nsecond\nthird\n").verdict, Verdict::kOk);
  const CaseResult changed = judged("first\nsecund\nthird\n");
  EXPECT_EQ(changed.verdict, Verdict::kFail);
  EXPECT_EQ(changed.reason, R"(line 2: expected "second", got "secund")");
  EXPECT_EQ(judged("first\n").reason, R"(line 2: expected "second", got nothing (and 1 more))");
  // Byte for byte: a lost final line break is a difference too.
  EXPECT_EQ(judged("first\nsecond\nthird").reason,
            R"x(line 3: expected "third", got "third (no line break at the end)")x");
}

TEST(JudgeCase, AStateCaseAndAnOutCaseMustBothHold) {
  const CaseFiles files(kState.c_str(), "other\n");
  const CaseResult result = JudgeCase(files.c, {Printed(kState)}, {});
  EXPECT_EQ(result.verdict, Verdict::kFail);
  // The state matches, so the reason has to come from the .out file. A search with rfind from
  // position 0 tests only the start, which leaves the quoted JSON line out of the comparison.
  EXPECT_EQ(result.reason.rfind("line 1: expected \"other\"", 0), 0u) << result.reason;
}

TEST(JudgeCase, MissingOrUnreadableExpectedFilesAreErrors) {
  const CaseFiles none(nullptr);
  const CaseResult missing = JudgeCase(none.c, {Printed(kState)}, {});
  EXPECT_EQ(missing.verdict, Verdict::kError);
  EXPECT_EQ(missing.reason, "no expected file (" + none.c.state_path + " or " + none.c.out_path + ")");
  // Valid JSON, but a list at the top: parsing succeeds and the shape is refused.
  const CaseFiles list("[1, 2]");
  const CaseResult unread = JudgeCase(list.c, {Printed(kState)}, {});
  EXPECT_EQ(unread.verdict, Verdict::kError);
  EXPECT_EQ(unread.reason, list.c.state_path + ": not a state as run prints it (a JSON object)");
}

// An expected state is read as run --expect reads one: a broken, deep or
// huge one is an error of one short line, never a crash or a line as long as
// the file.
TEST(JudgeCase, AnExpectedStateThatIsNoStateIsAShortError) {
  struct Case {
    std::string text;
    std::string says;
  };
  // Columns count from 1. The first text has five characters and is reported at column 6, just
  // past its end. With 64 levels allowed, the 65th bracket is the first one too deep.
  const std::vector<Case> cases = {
      {"[1, 2", "not valid JSON at line 1, column 6"},
      {std::string(1'000'000, '['), "nested deeper than 64 levels at line 1, column 65"},
      {"{\"map\": \"" + std::string(4'000'000, 'x'), "not valid JSON at line 1, column "},
  };
  for (const Case& c : cases) {
    const CaseFiles files(c.text.c_str());
    const CaseResult result = JudgeCase(files.c, {Printed(kState)}, {});
    EXPECT_EQ(result.verdict, Verdict::kError);
    const std::string prefix = files.c.state_path + ": not a state as run prints it: ";
    EXPECT_EQ(result.reason.substr(0, prefix.size() + c.says.size()), prefix + c.says) << result.reason.substr(0, 400);
    // The file holds four million characters, so this bound fails if the message quotes the text
    // it could not read.
    EXPECT_LT(result.reason.size(), prefix.size() + 300);
  }
}

TEST(JudgeCase, TracersThatDisagreeFailTheCaseWhateverTheExpectedFileSays) {
  const CaseFiles files(kState.c_str());
  const std::string other = Replaced(kState, "48", "47");
  // Two of the three runs match the expected file, yet the case fails. The odd one is compared
  // with the first run in the list, which supplies the "expected 48".
  const CaseResult result = JudgeCase(
      files.c, {Printed(kState, 0, "literal"), Printed(kState, 0, "frontier"), Printed(other, 0, "plain")}, {});
  EXPECT_EQ(result.verdict, Verdict::kFail);
  EXPECT_EQ(result.reason, "tracer plain disagrees with literal: tanks[1].x: expected 48, got 47");
  // The tracer is named in an error too.
  TracerRun late = Printed("", -1, "frontier");
  late.child.timed_out = true;
  EXPECT_EQ(JudgeCase(files.c, {Printed(kState, 0, "literal"), late}, {std::chrono::milliseconds(2000), false}).reason,
            "tracer frontier: ended by the time limit of 2 s");
  // And a wrong state that every tracer gives is an ordinary failure.
  EXPECT_EQ(JudgeCase(files.c, {Printed(other, 0, "literal"), Printed(other, 0, "plain")}, {}).reason,
            "tanks[1].x: expected 48, got 47");
}

TEST(JudgeCase, UpdateRewritesOnlyWhatDiffersAndOnlyWhenTheTracersAgree) {
  const std::string other = Replaced(kState, "48", "47");
  const JudgeOptions update{std::chrono::milliseconds(0), true};
  {
    const CaseFiles files(kState.c_str());
    const CaseResult same = JudgeCase(files.c, {Printed(kState)}, update);
    EXPECT_EQ(same.verdict, Verdict::kOk);
    const CaseResult changed = JudgeCase(files.c, {Printed(other)}, update);
    EXPECT_EQ(changed.verdict, Verdict::kUpdated);
    EXPECT_EQ(changed.reason, files.c.state_path + ": tanks[1].x: expected 48, got 47");
    EXPECT_EQ(ReadWhole(files.c.state_path), other);
    // Judged again without update, the rewritten file must now accept the output it was made from.
    EXPECT_EQ(JudgeCase(files.c, {Printed(other)}, {}).verdict, Verdict::kOk);
  }
  {
    const CaseFiles files(kState.c_str());
    // The first run equals the file, but the second differs from it: no output is agreed on, so
    // the file must keep its bytes.
    const CaseResult disagree = JudgeCase(files.c, {Printed(kState, 0, "literal"), Printed(other, 0, "plain")}, update);
    EXPECT_EQ(disagree.verdict, Verdict::kFail);
    EXPECT_EQ(ReadWhole(files.c.state_path), kState);
    TracerRun refused = Printed("", 2);
    EXPECT_EQ(JudgeCase(files.c, {refused}, update).verdict, Verdict::kError);
    EXPECT_EQ(ReadWhole(files.c.state_path), kState);
  }
  {
    const CaseFiles files(nullptr);
    // With neither file present, the output is stored as a state, not as an .out file.
    const CaseResult created = JudgeCase(files.c, {Printed(kState)}, update);
    EXPECT_EQ(created.verdict, Verdict::kUpdated);
    EXPECT_EQ(created.reason, files.c.state_path + ": new");
    EXPECT_EQ(ReadWhole(files.c.state_path), kState);
  }
}

TEST(JudgeCase, UpdatesFromManyRunsAtOnceAreAllWritten) {
  // More writers at once than the program keeps unfinished files for.
  constexpr int kWriters = 24;
  std::vector<std::unique_ptr<CaseFiles>> files;
  for (int k = 0; k < kWriters; ++k) files.push_back(std::make_unique<CaseFiles>(nullptr));
  // Sized before the threads start, so each writes its own element without a lock and the vector
  // never reallocates under them.
  std::vector<CaseResult> results(kWriters);
  std::atomic<int> waiting{kWriters};
  std::vector<std::thread> threads;
  for (int k = 0; k < kWriters; ++k) {
    threads.emplace_back([&, k] {
      // A starting gate: each thread takes one off the 24 and spins until the count is 0, so the
      // updates begin nearly together instead of one after another.
      for (--waiting; waiting.load() > 0;) std::this_thread::yield();
      results[k] = JudgeCase(files[k]->c, {Printed(kState)}, {std::chrono::milliseconds(0), true});
    });
  }
  // All threads must be joined before the results and files are read below.
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < kWriters; ++k) {
    EXPECT_EQ(results[k].verdict, Verdict::kUpdated) << results[k].reason;
    EXPECT_EQ(ReadWhole(files[k]->c.state_path), kState);
  }
}

TEST(CaseLine, NamesTheCaseAndWhatHappened) {
  // A passing case has no reason, and then the colon is left out too.
  EXPECT_EQ(CaseLine("examples/duel", {Verdict::kOk, "", {}, 0}), "ok examples/duel");
  EXPECT_EQ(CaseLine("d", {Verdict::kFail, "tanks[3].x: expected 48, got 51 (and 4 more)", {}, 0}),
            "FAIL d: tanks[3].x: expected 48, got 51 (and 4 more)");
  EXPECT_EQ(CaseLine("d", {Verdict::kError, "no expected file", {}, 0}), "ERROR d: no expected file");
  // A name or a reason never breaks the line; UTF-8 stays as it is.
  EXPECT_EQ(CaseLine("two\nlines", {Verdict::kOk, "", {}, 0}), "ok two\\x0Alines");
  EXPECT_EQ(CaseLine("Немогу", {Verdict::kError, "Error 9\r", {}, 0}), "ERROR Немогу: Error 9\\x0D");
}

}  // namespace
}  // namespace vorlent
