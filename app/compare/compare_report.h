// How `ai_test compare` prints a map's comparison: one text line, or one
// JSON object on one line for scripts.
#pragma once

#include <string>

#include "app/compare/comparison.h"

namespace vorlent {

// The change in words: "NEW 3.6% faster", "NEW 2.1% slower", or "no clear
// change" for "same" and "unclear"; of a count, "NEW 3.6% fewer
// instructions", "NEW 2.1% more instructions" or "no change in
// instructions".
std::string ChangeWords(const Comparison& comparison);

// Of a count: "map KEY old I instructions/frame new I instructions/frame
// ratio R exact CHANGE VERDICT (a count of instructions, not a time)".
// Otherwise "map KEY old M (N s) new M (N s) ratio R ci95 L H CHANGE p P VERDICT",
// with "rounds N" before "p" when paired; what there are too few figures
// for is "-". "unclear" goes on with why and the figures a side that would
// tell: "(too few figures; about N a side needed)" or "(too much spread;
// about N figures a side needed)", "over N" at the cap; when paired "(too
// few rounds; about N rounds needed)" or "(too much spread between rounds;
// about N rounds needed)".
std::string ComparisonLine(const Comparison& comparison);

// Of a count with phases on both sides, one line per phase after the map's
// line: "phase NAME old I new I ratio R CHANGE"; empty otherwise.
std::string PhaseComparisonLines(const Comparison& comparison);

// {"map", "old": {"median", "figures"}, "new": {...}, "ratio", "change"
// (ratio - 1), "ci95": [low, high], "p", "u", "verdict", "needed"}, and
// "rounds" when paired; null where there are too few figures, "u" null when
// paired, "needed" (figures a side, or rounds) null unless the verdict is
// "unclear". Of a count: "old" and "new" hold {"instructionsPerFrame"},
// "ci95", "p", "u" and "needed" are null, "counted": "instructions", and
// "phases": {"keys": {"old", "new", "ratio", "change"}, ...} (instructions
// per frame) where both sides counted them, else null.
std::string ComparisonJson(const Comparison& comparison);

}  // namespace vorlent
