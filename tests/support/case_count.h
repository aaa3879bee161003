// How many random cases a randomised test runs. The sanitizer build runs a
// quarter of them: its checks make each case five to ten times dearer, and
// what it looks for (a read or write out of bounds, undefined arithmetic)
// turns up on the paths that the first cases already walk. The full count
// runs in every other build.
#pragma once

#include <algorithm>

namespace vorlent::testing {

constexpr int Cases(int full) {
#ifdef VORLENT_FEWER_CASES
  return std::max(1, full / 4);
#else
  return full;
#endif
}

}  // namespace vorlent::testing
