/*
 * Turns an argument vector into one command line, quoting a word only where splitting would
 * otherwise change it.
 */
#include "ground/command_line_word.h"

namespace vorlent {

std::string CommandLineWord(const std::string& arg) {
  // An empty argument has to become a pair of quotes, or it would vanish.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    for (; it != arg.end() && *it == '\\'; ++it) ++backslashes;
    if (it == arg.end()) {
      out.append(backslashes * 2, '\\');
      break;
    }
    // Two backslashes before a quote become five; before a letter they stay two.
    out.append(*it == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    out += *it;
  }
  return out + "\"";
}

std::string CommandLineOf(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + CommandLineWord(arg);
  return line;
}

}  // namespace vorlent
