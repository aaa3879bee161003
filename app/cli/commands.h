// The subcommands of ai_test. Each takes the arguments after its own name
// (argv[0] is the subcommand) and returns the process exit status.
#pragma once

namespace vorlent {

int MapCommand(int argc, char** argv);
int RunCommand(int argc, char** argv);
// ai_test trace MAP --tank X,Y [--target C,R] [--png FILE]
int TraceCommand(int argc, char** argv);

// The headless test run: see the command line's contract.
int BenchCommand(int argc, char** argv);

// The headless bench on several maps, then a table, JSON lines or a plot.
int SweepCommand(int argc, char** argv);

// ai_test check PATH...: recorded cases run as a suite.
int CheckCommand(int argc, char** argv);

// ai_test compare OLD NEW: two builds' bench figures, map by map.
int CompareCommand(int argc, char** argv);

// The main window; `argc`/`argv` are the program's own. Needs a display.
int WindowCommand(int argc, char** argv);
// ai_test view [SCENARIO.json | MAP]: the world painted as it runs.
int ViewCommand(int argc, char** argv);

}  // namespace vorlent
