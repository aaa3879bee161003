// How a target reports a broken property: its name and what broke on
// stderr, then abort, so that libFuzzer keeps the input. Each target
// defines kTarget, its own name.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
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

// What a person reads of a refusal or a difference: one line of a few
// hundred bytes at most (a long echo is cut). `kind` names it in a finding.
inline constexpr std::size_t kLongestLine = 400;
inline void CheckOneShortLine(std::string_view kind, std::string_view line) {
  const std::string shown(line.substr(0, 2000));
  if (line.find_first_of("\r\n") != std::string_view::npos)
    Finding("a " + std::string(kind) + " of more than one line: " + shown);
  if (line.size() > kLongestLine) Finding("a " + std::string(kind) + " line too long: " + shown);
}

}  // namespace vorlent::fuzz
