// How `ai_test compare` prints a map's comparison: one text line, or one
// JSON object on one line for scripts.
#pragma once

#include <string>

#include "app/compare/comparison.h"

namespace vorlent {

// "map KEY old M (N s) new M (N s) ratio R ci95 L H p P VERDICT"; what
// there are too few figures for is "-", followed by "(too few figures)".
std::string ComparisonLine(const Comparison& comparison);

// {"map", "old": {"median", "figures"}, "new": {...}, "ratio", "ci95":
// [low, high], "p", "u", "verdict"}; null where there are too few figures.
std::string ComparisonJson(const Comparison& comparison);

}  // namespace vorlent
