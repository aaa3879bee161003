// How a target reports a broken property: its name and what broke on
// stderr, then abort, so that libFuzzer keeps the input. Each target
// defines kTarget, its own name.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vorlent::fuzz {

extern const char* const kTarget;

[[noreturn]] inline void Finding(std::string_view what) {
  std::fprintf(stderr, "%s: %.*s\n", kTarget, static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void Check(bool ok, std::string_view what) {
  if (!ok) Finding(what);
}

}  // namespace vorlent::fuzz
