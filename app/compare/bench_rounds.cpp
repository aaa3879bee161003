#include "app/compare/bench_rounds.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/cli/exit_status.h"
#include "app/cli/system.h"
#include "app/compare/benched_map.h"

namespace vorlent {

namespace {

volatile std::sig_atomic_t g_rounds_stop = 0;
InterruptHandler g_before_rounds = nullptr;

void PassOnAndStop(int signal) {
  if (signal != SIGINT && signal != SIGTERM) {
    if (g_before_rounds != nullptr) g_before_rounds(signal);
    return;
  }
  g_rounds_stop = 1;
  PassInterruptToChild(signal);
}

// SIGINT and SIGTERM pass on to the running bench while the rounds run;
// the other interrupts do what they did before. An interrupt ignored from
// the start (nohup, a background job) stays ignored, as in the bench: the
// seam never handles it.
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

// One side: its program and the reader its benches' output goes through.
struct Side {
  const std::string& program;
  FigureReader reader;
  std::size_t lines = 0;
};

std::string MapName(const std::string& map) {
  const std::string name = std::filesystem::path(map).filename().string();
  return name.empty() ? map : name;
}

// One bench of `side` on `map`: its output fed to the side's reader, its
// figures named `key` (when known).
int RunOne(const BenchRounds& plan, Side& side, const std::string& map, const std::string& key) {
  side.reader.NameMapAs(key);
  const ChildRun run = RunChild(BenchArguments(side.program, plan, map), kMaxFigureFileBytes);
  if (!run.started) {
    std::fprintf(stderr, "ai_test compare: --run: %s\n", run.error.c_str());
    return kExitBadArguments;
  }
  const bool failed = !run.error.empty() || run.status != 0;
  if (failed) {
    std::fputs(run.err.c_str(), stderr);
    std::string how = run.signal != 0 ? "was ended by signal " + std::to_string(run.signal)
                                      : "exited with status " + std::to_string(run.status);
    if (!run.error.empty()) how = run.error;
    std::fprintf(stderr, "ai_test compare: --run: %s bench on %s %s\n", side.program.c_str(), map.c_str(), how.c_str());
    const bool own_status = run.error.empty() && (run.status == kExitLoadFailed || run.status == kExitRunError);
    return own_status ? run.status : kExitBadArguments;
  }
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (!side.reader.Line(++side.lines, line)) {
      std::fprintf(stderr, "ai_test compare: --run: %s\n", side.reader.error().c_str());
      return kExitBadArguments;
    }
  }
  return kExitOk;
}

}  // namespace

std::vector<std::string> BenchArguments(const std::string& program, const BenchRounds& plan, const std::string& map) {
  return {program, "bench", "--seconds", std::to_string(plan.seconds), "--json", "--map", map};
}

std::string RoundProgress(int round, int rounds, const std::string& map, bool old_side, int seconds_left) {
  return "round " + std::to_string(round) + " of " + std::to_string(rounds) + ", map " + MapName(map) + ": " +
         (old_side ? "OLD" : "NEW") + " bench, about " + std::to_string(seconds_left) + " s left";
}

int RunBenchRounds(const BenchRounds& plan, FigureFile& old_file, FigureFile& new_file) {
  old_file = {};
  new_file = {};
  Side old_side{plan.old_program, FigureReader(plan.old_program + " bench", old_file)};
  Side new_side{plan.new_program, FigureReader("ai_test bench", new_file)};
  const InterruptGuard guard;
  // Both sides' figures of a map are named alike, whatever either bench
  // writes of it.
  std::vector<std::string> keys;
  for (const std::string& map : plan.maps) keys.push_back(BenchedMapKey(map));
  int runs_left = plan.rounds * static_cast<int>(plan.maps.size()) * 2;
  for (int round = 1; round <= plan.rounds && !g_rounds_stop; ++round) {
    for (std::size_t m = 0; m < plan.maps.size(); ++m) {
      const std::string& map = plan.maps[m];
      Side* order[2] = {&old_side, &new_side};
      if (round % 2 == 0) std::swap(order[0], order[1]);
      for (Side* side : order) {
        if (g_rounds_stop) break;
        std::fprintf(stderr, "ai_test compare: %s\n",
                     RoundProgress(round, plan.rounds, map, side == &old_side, runs_left * plan.seconds).c_str());
        std::fflush(stderr);
        if (const int status = RunOne(plan, *side, map, keys[m]); status != kExitOk) return status;
        --runs_left;
      }
    }
  }
  if (g_rounds_stop) std::fprintf(stderr, "ai_test compare: --run: interrupted; comparing what was measured\n");
  for (Side* side : {&old_side, &new_side}) {
    if (!side->reader.End()) {
      std::fprintf(stderr, "ai_test compare: --run: %s\n", side->reader.error().c_str());
      return kExitBadArguments;
    }
  }
  return kExitOk;
}

}  // namespace vorlent
