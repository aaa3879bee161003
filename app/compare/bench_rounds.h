// compare --run: the benches of two programs taken in turn on the same
// maps, so that a machine whose speed drifts weighs on both sides alike.
#pragma once

#include <string>
#include <vector>

#include "app/compare/figure_file.h"

namespace vorlent {

struct BenchRounds {
  std::string old_program;  // run as OLD_PROGRAM bench ...
  std::string new_program;  // this program
  int rounds = 5;
  int seconds = 3;
  std::vector<std::string> maps;
};

// The arguments of one bench run of `program` on `map`.
std::vector<std::string> BenchArguments(const std::string& program, const BenchRounds& plan, const std::string& map);

// "round R of N, map NAME: OLD|NEW bench, about T s left" (T counts the
// benches still to run, this one included).
std::string RoundProgress(int round, int rounds, const std::string& map, bool old_side, int seconds_left);

// Runs every round: in each, each map, OLD then NEW in odd rounds and NEW
// then OLD in even ones (a drift over a round then favours neither), with
// a progress line on stderr before each bench. Each side's figures go
// through a FigureReader into its file. An interrupt (SIGINT, SIGTERM) is
// passed to the bench that runs and ends the rounds after it; what was
// measured is kept. Returns 0, or the exit status after a line on stderr:
// 2 when a program cannot be started or writes no figure file, or the
// bench's own status (1: a map it could not load, 3: a run-time error).
int RunBenchRounds(const BenchRounds& plan, FigureFile& old_file, FigureFile& new_file);

}  // namespace vorlent
