// compare --run: the benches of two programs taken in turn on the same
// maps, so that a machine whose speed drifts weighs on both sides alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/compare/figure_file.h"

namespace vorlent {

struct BenchRounds {
  std::string old_program;  // run as OLD_PROGRAM bench ...
  std::string new_program;  // this program
  int rounds = 5;           // 1..kMaxRounds
  int seconds = 3;          // 2..kMaxRoundSeconds
  std::vector<std::string> maps;
  // Bench options both sides are given.
  std::optional<int> pin_cpu;
  std::string tracer;  // empty: none named
};

// The bounds of --rounds and --seconds.
inline constexpr int kMaxRounds = 1000;
inline constexpr int kMaxRoundSeconds = 86400;

// What the rounds measured beyond each side's figures: per map (its key),
// NEW's steady median over OLD's in each round where both ran.
using RoundRatios = std::unordered_map<std::string, std::vector<double>>;

// The arguments of one bench run of `program` on `map`.
std::vector<std::string> BenchArguments(const std::string& program, const BenchRounds& plan, const std::string& map);

// "round R of N, map NAME: OLD|NEW bench, about T s left" (T counts the
// benches still to run, this one included).
std::string RoundProgress(int round, int rounds, const std::string& map, bool old_side, std::int64_t seconds_left);

// The seconds the benches of `plan` take from `round` on (the first bench
// of the round included), in a type no plan within the bounds overflows.
std::int64_t SecondsLeft(const BenchRounds& plan, int round, std::size_t benches_done_in_round);

// What a program says of its build on `PROGRAM --version --verbose`
// (`--version` alone for one that takes no --verbose): each part empty when
// it does not tell, the version too when the first line is no "ai_test ...".
struct ProgramBuild {
  std::string version;     // "ai_test X.Y.Z", its first line
  std::string commit;      // "commit C"
  std::string build_type;  // "build type T"
};
ProgramBuild AskBuild(const std::string& program);
// "ai_test 1.0.0, commit 0e74529, build type Release", what it tells of it;
// "no version told" for none.
std::string BuildDescription(const ProgramBuild& build);

// Runs every round: in each, each map, OLD then NEW in odd rounds and NEW
// then OLD in even ones (a drift over a round then favours neither), with
// a progress line on stderr before each bench. Each side's figures are
// pooled into its file, and each round's ratio of the two sides' steady
// medians into `ratios`. An interrupt (SIGINT, SIGTERM, SIGHUP) is passed
// to the bench that runs and ends the rounds after it; what was measured is
// kept, and a bench the interrupt ended without its summary counts for
// nothing. Returns 0, or the exit status after a line on stderr: 2 when a
// program cannot be started or writes no figure file, or the bench's own
// status (1: a map it could not load, 3: a run-time error).
int RunBenchRounds(const BenchRounds& plan, FigureFile& old_file, FigureFile& new_file, RoundRatios& ratios);

// compare --run --instructions: each map's instructions per frame, counted
// for OLD and then NEW (app/bench/instruction_count.h), into each side's
// file. An interrupt ends the counting; what was counted is kept. Returns 0,
// or 2 after a line on stderr when a count cannot be made.
int CountBothSides(const BenchRounds& plan, std::int64_t frames, FigureFile& old_file, FigureFile& new_file);

}  // namespace vorlent
