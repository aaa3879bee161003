// ai_test check PATH... [--jobs N] [--tracer T|all] [--timeout S] [--junit FILE] [--update]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ai/route_trace.h"
#include "app/check/check_cases.h"
#include "app/check/check_suite.h"
#include "app/check/junit_report.h"
#include "app/cli/command_help.h"
#include "app/cli/command_line.h"
#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/cli/file_text.h"
#include "app/cli/output.h"
#include "ground/child_process.h"
#include "ground/cpu_affinity.h"
#include "ground/interrupts.h"
#include "ground/program_path.h"

namespace vorlent {

namespace {

constexpr double kDefaultTimeoutSeconds = 60;
constexpr int kMaxJobs = 1024;

// Bound by reference to the options in CheckCommand; a member whose option is not given keeps the
// default here.
struct CheckArgs {
  std::vector<std::string> paths;
  int jobs = 0;  // 0: the CPUs this process may use
  std::string tracer;
  double timeout = kDefaultTimeoutSeconds;
  std::string junit;
  bool update = false;
};

// Set by the interrupt handler or by a failed write, and looked at by the suite's workers.
// g_stop_signal stays 0 when no interrupt was the cause, which is how Check tells the two apart at
// the end.
std::atomic<bool> g_stop{false};
std::atomic<int> g_stop_signal{0};

// The runs lead process groups of their own: the interrupt reaches them
// from here, once the suite knows it is stopping.
void StopSuite(int signal) {
  // Both flags are set before the children are interrupted, so a worker whose child ends from it
  // finds the stop flag already true and marks the run as stopped.
  g_stop_signal.store(signal);
  g_stop.store(true);
  PassInterruptToChildren(signal);
}

// Counts the CPUs this process is allowed, which may be fewer than the machine has.
// hardware_concurrency may return 0 when it cannot tell, hence the floor of one job.
int DefaultJobs() {
  std::vector<int> cpus;
  std::string error;
  if (AllowedCpus(cpus, error) && !cpus.empty()) return static_cast<int>(cpus.size());
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The tracers each case runs with: the default alone, the one named, or
// every one this CPU runs. False with `refusal` for a name it cannot run.
bool TracersOf(const std::string& name, std::vector<std::string>& tracers, std::string& refusal) {
  if (name.empty()) {
    // One empty name, not an empty list: the suite starts cases times tracers runs, so an empty
    // list would start none.
    tracers = {""};
  } else if (name == "all") {
    for (const std::string_view t : RunnableTracers()) tracers.emplace_back(t);
  } else {
    // Only asked whether the name is taken: the cases run in children,
    // which take it themselves.
    const bool taken = UseTracer(name, refusal);
    // The second call has a string of its own, so that refusal keeps what the first call said
    // about the name.
    std::string unused;
    UseTracer("auto", unused);
    if (!taken) {
      refusal = "--tracer: " + refusal + " or all";
      return false;
    }
    tracers = {name};
  }
  return true;
}

// An updated case counts in both passed and changed, so changed is a part of passed and not a
// fourth group.
struct Tally {
  std::size_t passed = 0, failed = 0, skipped = 0, changed = 0;
};

// Gives for example "3 passed, 1 failed", and with two cases unfinished "3 passed, 1 failed, 2
// skipped".
std::string ClosingLine(const Tally& tally) {
  std::string line = std::to_string(tally.passed) + " passed, " + std::to_string(tally.failed) + " failed";
  if (tally.skipped > 0) line += ", " + std::to_string(tally.skipped) + " skipped";
  return line;
}

// Settles the cases, tracers and program path before any run starts, so bad arguments cost no
// work. Then it runs the suite, printing each result as it is reported, and ends with the closing
// line, the JUnit file and the exit status, in that order.
int Check(const CheckArgs& args, const CLI::App& app) {
  std::vector<CheckCase> cases;
  std::string refusal;
  if (!FindCases(args.paths, cases, refusal)) return RefuseArguments(app, refusal);
  if (cases.empty()) return RefuseArguments(app, "no cases (NAME.json) in the paths given");
  SuitePlan plan;
  if (!TracersOf(args.tracer, plan.tracers, refusal)) return RefuseArguments(app, refusal);
  plan.program = ProgramPath();
  if (plan.program.empty()) {
    std::fputs("ai_test check: cannot tell where this program is, to run the cases\n", stderr);
    return kExitBadArguments;
  }
  plan.jobs = args.jobs > 0 ? args.jobs : DefaultJobs();
  // Rounded to whole milliseconds: 1.5 becomes 1500, and 0 stays 0, which means no limit.
  plan.judge.timeout = std::chrono::milliseconds(static_cast<long long>(std::llround(args.timeout * 1000)));
  plan.judge.update = args.update;

  Output out;
  Tally tally;
  g_stop.store(false);
  // StopSuite is in place only while the suite runs; the handler found here is put back right
  // after, so a later interrupt no longer goes to the suite.
  const InterruptHandler before = SetInterruptHandler(StopSuite);
  // RunSuite calls this from the current thread, one case at a time and in order, so the tally and
  // the output need no lock. Each comparison adds 0 or 1.
  const std::vector<CaseResult> results = RunSuite(cases, plan, g_stop, [&](std::size_t k, const CaseResult& r) {
    tally.passed += r.verdict == Verdict::kOk || r.verdict == Verdict::kUpdated;
    tally.failed += r.verdict == Verdict::kFail || r.verdict == Verdict::kError;
    tally.skipped += r.verdict == Verdict::kSkipped;
    tally.changed += r.verdict == Verdict::kUpdated;
    if (r.verdict == Verdict::kSkipped) return;  // counted in the closing line
    // Flushed line by line, so results show while later cases still run and a closed output is
    // noticed early.
    out.Write(CaseLine(cases[k].name, r) + "\n");
    // A reader that went away ends the suite.
    if (!out.Flush()) g_stop.store(true);
  });
  SetInterruptHandler(before);
  if (args.update)
    out.Write("changed " + std::to_string(tally.changed) +
              (tally.changed == 1 ? " expected file\n" : " expected files\n"));
  out.Write(ClosingLine(tally) + "\n");
  // A failed output is reported first, and the JUnit file is then not written.
  if (!out.Finish()) return out.Report("check");
  // Comes before the interrupt is acted on, so an interrupted suite still gets its report, with
  // the unfinished cases marked skipped.
  if (!args.junit.empty()) {
    std::string reason;
    if (!WriteWholeFile(args.junit, JUnitXml(cases, results), reason, "the JUnit file ")) {
      std::fprintf(stderr, "ai_test check: %s\n", reason.c_str());
      return kExitOutputFailed;
    }
  }
  // Reads the signal and clears it in one step, so that it does not carry over into another call.
  if (const int signal = g_stop_signal.exchange(0); signal != 0) {
    std::fprintf(stderr, "ai_test check: interrupted (%s); %zu cases not run\n", InterruptName(signal), tally.skipped);
    std::fflush(nullptr);
    EndByInterrupt(signal);
  }
  // Skipped cases deny success as well: 3 passed, 0 failed and 1 skipped gives kExitStateDiffers,
  // since not every case was shown to pass.
  return tally.failed > 0 || tally.skipped > 0 ? kExitStateDiffers : kExitOk;
}

}  // namespace

int CheckCommand(int argc, char** argv) {
  CLI::App app{"Runs recorded cases (a scenario with the state or output it gave) as a suite", "ai_test check"};
  CheckArgs args;
  app.add_option("PATH", args.paths,
                 "a case (NAME.json with NAME.state.json or NAME.out) or a folder searched for cases")
      ->required();
  // The range starts at 1, so a 0 in args.jobs can only mean that the option was not given.
  app.add_option("--jobs", args.jobs, "cases run at once (default: the CPUs this process may use)")
      ->option_text("N")
      ->check(DecimalInteger())
      ->check(InRange(1LL, kMaxJobs));
  // Any text is taken here; TracersOf checks the name later, before the first run.
  app.add_option("--tracer", args.tracer,
                 "run the cases with this route tracer, or with all: each case once per tracer this CPU runs, "
                 "failing when they disagree")
      ->option_text("T|all");
  app.add_option("--timeout", args.timeout,
                 "a case still running after S seconds is ended and reported as an error (default 60; 0: no limit)")
      ->option_text("S")
      ->check(InRange(0.0, 86400.0));
  app.add_option("--junit", args.junit, "also write the results as JUnit XML to FILE (complete or absent)")
      ->option_text("FILE");
  app.add_flag("--update", args.update,
               "rewrite the expected files that differ (or are missing) from this build's runs; says how many");
  UseCommandHelp(
      app, {{"ai_test check PATH... [--jobs N] [--tracer T|all] [--timeout S] [--junit FILE] [--update]"},
            {},
            {{"ai_test check examples/", "the example cases, one line each, then the count that passed and failed"},
             {"ai_test check examples/ --tracer all", "each case once per tracer this CPU runs; they must agree"},
             {"ai_test check cases/ --jobs 4 --junit results.xml", "four at a time, the results also as JUnit XML"},
             {"ai_test check cases/new.json --update", "write the expected state of a new case from this build"}},
            {{kExitOk, "every case passed"},
             {kExitBadArguments, "bad arguments (a path that is no case or folder, an unknown tracer)"},
             StandardExit(kExitOutputFailed),
             {kExitStateDiffers, "a case failed or could not run (its line says why)"}}});
  // A status here means the command ends without running a case; otherwise Check takes over with
  // the filled arguments.
  if (const auto status = ParseCommandLine(app, argc, argv)) return *status;
  return Check(args, app);
}

}  // namespace vorlent
