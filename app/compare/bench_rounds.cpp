#include "app/compare/bench_rounds.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/bench/instruction_count.h"
#include "app/cli/exit_status.h"
#include "app/cli/statistics.h"
#include "app/compare/benched_map.h"
#include "ground/child_output.h"
#include "ground/child_process.h"
#include "ground/interrupts.h"

namespace vorlent {

namespace {

volatile std::sig_atomic_t g_rounds_stop = 0;
InterruptHandler g_before_rounds = nullptr;

// Every interrupt the seam hands on (SIGINT, SIGTERM, SIGHUP; on Windows
// Ctrl-C, Ctrl-Break and the console's closing) ends the rounds.
void PassOnAndStop(int signal) {
  g_rounds_stop = 1;
  PassInterruptToChildren(signal);
}

// Every interrupt passes on to the running bench while the rounds run
// (the bench runs in a process group of its own, so a closed terminal's
// SIGHUP reaches it only from here). An interrupt ignored from the start
// (nohup, a background job) stays ignored, as in the bench: the seam never
// handles it.
class InterruptGuard {
 public:
  InterruptGuard() {
    g_rounds_stop = 0;
    g_before_rounds = SetInterruptHandler(PassOnAndStop);
  }
  ~InterruptGuard() { SetInterruptHandler(g_before_rounds); }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// One side: its program and its pooled figures.
struct Side {
  const std::string& program;
  FigureFile& pooled;
};

std::string MapName(const std::string& map) {
  const std::string name = std::filesystem::path(map).filename().string();
  return name.empty() ? map : name;
}

// `run`'s maps added to `into`'s.
void Pool(FigureFile& into, const FigureFile& run) {
  for (const MapFigures& map : run.maps) {
    const auto [at, added] = into.index.emplace(map.key, into.maps.size());
    if (added) into.maps.push_back(NoFiguresOf(map.key));
    MapFigures& pooled = into.maps[at->second];
    pooled.figures.insert(pooled.figures.end(), map.figures.begin(), map.figures.end());
    MergeContexts(pooled.contexts, map.contexts);
  }
  into.notes.insert(into.notes.end(), run.notes.begin(), run.notes.end());
}

// The result of one bench: an exit status, and the steady median of its
// figures when it gave any.
struct OneBench {
  int status = kExitOk;
  std::optional<double> median;
};

// One bench of `side` on `map`: its figures, named `key` (when known),
// pooled into the side's file.
OneBench RunOne(const BenchRounds& plan, Side& side, const std::string& map, const std::string& key) {
  const ChildRun run = RunChild(BenchArguments(side.program, plan, map), kMaxFigureFileBytes);
  if (!run.started) {
    std::fprintf(stderr, "ai_test compare: --run: %s\n", run.error.c_str());
    return {kExitBadArguments, {}};
  }
  const bool failed = !run.error.empty() || run.status != 0;
  // A bench the interrupt ended before it could write its summary (in its
  // load, say) has measured nothing to keep.
  if (failed && g_rounds_stop) return {};
  if (failed) {
    std::fputs(TailForMessage(run.err, run.err_bytes).c_str(), stderr);
    std::string how = run.signal != 0 ? "was ended by signal " + std::to_string(run.signal)
                                      : "exited with status " + std::to_string(run.status);
    if (!run.error.empty()) how = run.error;
    std::fprintf(stderr, "ai_test compare: --run: %s bench on %s %s\n", side.program.c_str(), map.c_str(), how.c_str());
    const bool own_status = run.error.empty() && (run.status == kExitLoadFailed || run.status == kExitRunError);
    return {own_status ? run.status : kExitBadArguments, {}};
  }
  FigureFile one;
  FigureReader reader(side.program + " bench", one);
  reader.NameMapAs(key);
  std::istringstream lines(run.out);
  std::size_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!reader.Line(++number, line)) {
      std::fprintf(stderr, "ai_test compare: --run: %s\n", reader.error().c_str());
      return {kExitBadArguments, {}};
    }
  }
  if (!reader.End()) {
    // An interrupted bench may have ended before its first steady second.
    if (g_rounds_stop) return {};
    std::fprintf(stderr, "ai_test compare: --run: %s\n", reader.error().c_str());
    return {kExitBadArguments, {}};
  }
  Pool(side.pooled, one);
  OneBench result;
  if (!one.maps.empty() && !one.maps[0].figures.empty()) result.median = Median(one.maps[0].figures);
  return result;
}

// The first line of `text` that starts with `prefix`, whole; empty for none.
std::string LineStarting(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(prefix)) return line;
  return "";
}

// Keeps what a program prints of itself to one line's worth.
std::string Short(std::string text) {
  constexpr std::size_t kMost = 200;
  if (text.size() > kMost) text = text.substr(0, kMost) + "...";
  return text;
}

}  // namespace

std::vector<std::string> BenchArguments(const std::string& program, const BenchRounds& plan, const std::string& map) {
  std::vector<std::string> args = {program, "bench", "--seconds", std::to_string(plan.seconds), "--json", "--map", map};
  if (plan.pin_cpu) args.insert(args.end(), {"--pin", std::to_string(*plan.pin_cpu)});
  if (!plan.tracer.empty()) args.insert(args.end(), {"--tracer", plan.tracer});
  return args;
}

std::string RoundProgress(int round, int rounds, const std::string& map, bool old_side, std::int64_t seconds_left) {
  return "round " + std::to_string(round) + " of " + std::to_string(rounds) + ", map " + MapName(map) + ": " +
         (old_side ? "OLD" : "NEW") + " bench, about " + std::to_string(seconds_left) + " s left";
}

std::int64_t SecondsLeft(const BenchRounds& plan, int round, std::size_t benches_done_in_round) {
  const std::int64_t per_round = 2 * static_cast<std::int64_t>(plan.maps.size());
  const std::int64_t benches =
      static_cast<std::int64_t>(plan.rounds - round + 1) * per_round - static_cast<std::int64_t>(benches_done_in_round);
  return benches * plan.seconds;
}

ProgramBuild AskBuild(const std::string& program) {
  ProgramBuild build;
  for (const bool verbose : {true, false}) {
    std::vector<std::string> argv = {program, "--version"};
    if (verbose) argv.push_back("--verbose");
    const ChildRun run = RunChild(argv, 64 * 1024);
    if (!run.started || !run.error.empty() || run.status != 0) continue;
    // Every build of this program starts its version so; what else a
    // program prints is not its version.
    const std::string first = run.out.substr(0, run.out.find('\n'));
    if (!first.starts_with("ai_test ")) continue;
    build.version = Short(first);
    build.commit = Short(LineStarting(run.out, "commit "));
    build.build_type = Short(LineStarting(run.out, "build type "));
    break;
  }
  return build;
}

std::string BuildDescription(const ProgramBuild& build) {
  std::string text = build.version;
  for (const std::string* part : {&build.commit, &build.build_type})
    if (!part->empty()) text += (text.empty() ? "" : ", ") + *part;
  return text.empty() ? "no version told" : text;
}

int CountBothSides(const BenchRounds& plan, std::int64_t frames, FigureFile& old_file, FigureFile& new_file) {
  old_file = {};
  new_file = {};
  const InterruptGuard guard;
  for (const std::string& map : plan.maps) {
    const std::string key = BenchedMapKey(map);
    for (const bool old_side : {true, false}) {
      if (g_rounds_stop) break;
      const std::string& program = old_side ? plan.old_program : plan.new_program;
      std::fprintf(stderr, "ai_test compare: map %s: %s instructions of %lld and %lld frames under valgrind\n",
                   MapName(map).c_str(), old_side ? "OLD" : "NEW", static_cast<long long>(frames),
                   static_cast<long long>(2 * frames));
      std::fflush(stderr);
      const InstructionCount count = CountInstructions(program, map, frames, plan.tracer);
      if (!count.error.empty()) {
        if (g_rounds_stop) break;
        std::fprintf(stderr, "ai_test compare: --run: %s\n", count.error.c_str());
        return kExitBadArguments;
      }
      FigureFile& file = old_side ? old_file : new_file;
      const auto [at, added] = file.index.emplace(key.empty() ? map : key, file.maps.size());
      if (added) file.maps.push_back(NoFiguresOf(at->first));
      file.maps[at->second].instructions_per_frame = count.PerFrame();
      file.maps[at->second].phases_per_frame = PhasesPerFrame(count);
      if (!count.tracer.empty()) file.maps[at->second].contexts.tracers = {count.tracer};
    }
  }
  if (g_rounds_stop) std::fprintf(stderr, "ai_test compare: --run: interrupted; comparing what was counted\n");
  return kExitOk;
}

int RunBenchRounds(const BenchRounds& plan, FigureFile& old_file, FigureFile& new_file, RoundRatios& ratios) {
  old_file = {};
  new_file = {};
  ratios.clear();
  Side old_side{plan.old_program, old_file};
  Side new_side{plan.new_program, new_file};
  const InterruptGuard guard;
  // Both sides' figures of a map are named alike, whatever either bench
  // writes of it.
  std::vector<std::string> keys;
  for (const std::string& map : plan.maps) keys.push_back(BenchedMapKey(map));
  for (int round = 1; round <= plan.rounds && !g_rounds_stop; ++round) {
    std::size_t done_in_round = 0;
    for (std::size_t m = 0; m < plan.maps.size(); ++m) {
      const std::string& map = plan.maps[m];
      Side* order[2] = {&old_side, &new_side};
      if (round % 2 == 0) std::swap(order[0], order[1]);
      std::optional<double> old_median, new_median;
      for (Side* side : order) {
        if (g_rounds_stop) break;
        std::fprintf(
            stderr, "ai_test compare: %s\n",
            RoundProgress(round, plan.rounds, map, side == &old_side, SecondsLeft(plan, round, done_in_round)).c_str());
        std::fflush(stderr);
        const OneBench bench = RunOne(plan, *side, map, keys[m]);
        if (bench.status != kExitOk) return bench.status;
        (side == &old_side ? old_median : new_median) = bench.median;
        ++done_in_round;
      }
      if (old_median && new_median && *old_median > 0) ratios[keys[m]].push_back(*new_median / *old_median);
    }
  }
  if (g_rounds_stop) std::fprintf(stderr, "ai_test compare: --run: interrupted; comparing what was measured\n");
  for (const Side* side : {&old_side, &new_side}) {
    if (side->pooled.maps.empty()) {
      std::fprintf(stderr, "ai_test compare: --run: %s bench measured no figure%s\n", side->program.c_str(),
                   g_rounds_stop ? " before the interrupt" : "");
      return kExitBadArguments;
    }
  }
  return kExitOk;
}

}  // namespace vorlent
