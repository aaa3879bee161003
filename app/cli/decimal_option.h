// Numbers on the command line are written alike everywhere: decimal digits
// with an optional leading '-', nothing else (no 0x2, no 1e9, no blanks).
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

namespace vorlent {

// True for an optional '-' followed by one or more decimal digits.
inline bool IsDecimalInteger(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A CLI11 check, to be given before any range check of the option.
inline CLI::Validator DecimalInteger() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        return IsDecimalInteger(value) ? std::string() : "'" + value + "' is not an integer (decimal digits only)";
      },
      "INT");
}

}  // namespace vorlent
