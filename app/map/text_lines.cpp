/*
 * Cuts a text at its '\n' bytes into views, copying nothing.
 */
#include "app/map/text_lines.h"

namespace vorlent {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // `<=` lets start == size() add the last, empty line: "a\n" gives "a" and "".
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace vorlent
