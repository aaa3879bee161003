// A program's output split into its lines, for tests that read it line by
// line.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace vorlent::testing {

// The lines without their '\n'; a final '\n' starts no line.
inline std::vector<std::string> OutputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace vorlent::testing
