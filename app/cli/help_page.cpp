#include "app/cli/help_page.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace vorlent {

namespace {

constexpr std::size_t kDefaultWidth = 80;
constexpr std::size_t kIndent = 2;
constexpr std::size_t kMaxTermColumn = 28;  // a longer term puts its text on the next line
constexpr std::size_t kStackedIndent = 6;

// The page's width: COLUMNS where it is set to a width a page fits in,
// 80 otherwise.
std::size_t PageWidth() {
  const char* columns = std::getenv("COLUMNS");
  if (columns == nullptr) return kDefaultWidth;
  const std::string_view text(columns);
  std::size_t width = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
  if (ec != std::errc() || end != text.data() + text.size() || width < 40 || width > 1000) return kDefaultWidth;
  return width;
}

// The words of `text`: runs between blanks, a bracketed group such as
// "[--every N --frames DIR]" kept whole.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  for (const char c : text) {
    if (c == ' ' && depth == 0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    if (c == '[') ++depth;
    if (c == ']' && depth > 0) --depth;
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// `text` broken at blanks into lines of at most `width` characters, every
// line after the first starting at column `indent`; `first_column` is where
// the first line starts. `end_mark` goes at the end of every line but the
// last (" \\" keeps a command line one command when pasted).
std::string Wrap(const std::string& text, std::size_t indent, std::size_t width, std::size_t first_column,
                 std::string_view end_mark = "") {
  std::string out;
  std::size_t column = first_column;
  bool first = true;
  for (const std::string& word : Words(text)) {
    if (!first && column + 1 + word.size() + end_mark.size() > width) {
      out += std::string(end_mark) + "\n" + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  return out;
}

std::string Wrap(const std::string& text, std::size_t indent, std::size_t width) {
  return Wrap(text, indent, width, indent);
}

void WriteRows(std::string& out, const HelpSection& section, std::size_t width) {
  if (section.stacked) {
    for (const HelpRow& row : section.rows) {
      // A command line too long for the page goes on over lines ending in
      // a backslash, so that it still pastes as one command.
      out += std::string(kIndent, ' ') + Wrap(row.term, kStackedIndent + 2, width, kIndent, " \\") + "\n";
      if (!row.text.empty()) out += std::string(kStackedIndent, ' ') + Wrap(row.text, kStackedIndent, width) + "\n";
    }
    return;
  }
  std::size_t term_width = 0;
  for (const HelpRow& row : section.rows) {
    if (row.term.size() <= kMaxTermColumn) term_width = std::max(term_width, row.term.size());
  }
  const std::size_t text_column = kIndent + term_width + 2;
  for (const HelpRow& row : section.rows) {
    out += std::string(kIndent, ' ') + row.term;
    if (row.text.empty()) {
      out += "\n";
      continue;
    }
    if (row.term.size() > term_width) {
      out += "\n" + std::string(text_column, ' ');
    } else {
      out += std::string(text_column - kIndent - row.term.size(), ' ');
    }
    out += Wrap(row.text, text_column, width) + "\n";
  }
}

}  // namespace

std::string FormatHelpPage(const HelpPage& page) {
  const std::size_t width = PageWidth();
  std::string out = Wrap(page.summary, 0, width) + "\n\n";
  // A long usage goes on below its start, an option group never split.
  constexpr std::size_t kUsageIndent = 7;  // "Usage: "
  for (std::size_t i = 0; i < page.usage.size(); ++i) {
    out += (i == 0 ? "Usage: " : "  or:  ") + Wrap(page.usage[i], kUsageIndent + 2, width, kUsageIndent) + "\n";
  }
  for (const HelpSection& section : page.sections) {
    if (section.rows.empty()) continue;
    out += "\n" + section.heading + ":\n";
    WriteRows(out, section, width);
  }
  if (!page.footer.empty()) out += "\n" + Wrap(page.footer, 0, width) + "\n";
  return out;
}

}  // namespace vorlent
