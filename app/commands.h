// The subcommands of ai_test. Each takes the arguments after its own name
// (argv[0] is the subcommand) and returns the process exit status.
#pragma once

namespace vorlent {

int MapCommand(int argc, char** argv);
// ai_test trace MAP --tank X,Y [--target C,R] [--png FILE]
int TraceCommand(int argc, char** argv);
int RunCommand(int argc, char** argv);

}  // namespace vorlent
