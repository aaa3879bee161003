// How `ai_test compare` prints a map's comparison: one text line, or one
// JSON object on one line for scripts.
#pragma once

#include <string>

#include "app/compare/comparison.h"

namespace vorlent {

// "map KEY old M (N s) new M (N s) ratio R ci95 L H p P VERDICT"; what
// there are too few figures for is "-". "unclear" goes on with why and the
// figures a side that would tell: "(too few figures; about N a side
// needed)" or "(too much spread; about N figures a side needed)", "over N"
// at the cap.
std::string ComparisonLine(const Comparison& comparison);

// {"map", "old": {"median", "figures"}, "new": {...}, "ratio", "ci95":
// [low, high], "p", "u", "verdict", "needed"}; null where there are too few
// figures, "needed" (figures a side) null unless the verdict is "unclear".
std::string ComparisonJson(const Comparison& comparison);

}  // namespace vorlent
