// How many random cases a randomised test runs: all of them, or the first
// n / D with VORLENT_RANDOM_MAP_DIVISOR=D. The sanitizer build and the
// emulated ARM64 run set it (scripts/test.sh): their checks or their
// emulator make each case five to ten times dearer, and what they look for
// (a read out of bounds, undefined arithmetic, a CPU family's difference)
// turns up on the paths the first cases already walk. The cases are seeded,
// so the first n / D are the same maps in every run.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "tests/support/test_env.h"

namespace vorlent::testing {

inline int CaseDivisor() {
  static const int divisor = std::max(1, std::atoi(TestEnv("VORLENT_RANDOM_MAP_DIVISOR").c_str()));
  return divisor;
}

inline int Cases(int full) { return std::max(1, full / CaseDivisor()); }

}  // namespace vorlent::testing
