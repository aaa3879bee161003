// --tracer NAME for the commands that run route traces (bench, trace, run,
// sweep, view): which tracer AI_Trace_Route runs for the rest of the run.
#pragma once

#include <CLI/CLI.hpp>

namespace vorlent {

// Adds the option to `app`; a name the program does not know, or one this
// CPU cannot run, is refused while the arguments are read (exit 2).
void AddTracerOption(CLI::App& app);

}  // namespace vorlent
