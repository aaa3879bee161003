// Whether two sides' figures were taken on machines and builds alike enough
// to compare: another CPU model, frequency governor, build type or tracer,
// or a busier machine, moves the figures as much as a change of the code
// does.
#pragma once

#include <string>
#include <vector>

#include "app/compare/figure_file.h"

namespace vorlent {

// Load averages this far apart: a whole CPU's worth of other work on one side.
inline constexpr double kLoadDifference = 1.0;

// One sentence per way in which OLD's and NEW's contexts differ (the CPU
// model, the governor, the build type, the tracer, one side's commit with
// changes not committed and the other's without, the highest load average
// at a run's start); none when they agree or a side does not tell.
std::vector<std::string> ContextDifferences(const RunContexts& old_side, const RunContexts& new_side);

}  // namespace vorlent
