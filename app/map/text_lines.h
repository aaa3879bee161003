// Text split into lines for the readers of map texts.
#pragma once

#include <string_view>
#include <vector>

namespace vorlent {

// Every '\n' ends a line, and what follows the last one is a line too (empty
// when the text ends with '\n'); a '\r' before the '\n' is dropped. The
// views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace vorlent
