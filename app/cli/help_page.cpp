/*
 * Lays out a help page by appending to one string: summary, usage lines, the sections with their
 * rows, then the footer. Wrap breaks the running text for all of these but the usage lines and
 * terms. It counts columns from the page's left edge, so the caller must already have written the
 * first line's indent.
 */
#include "app/cli/help_page.h"

#include <algorithm>
#include <sstream>

namespace vorlent {

namespace {

constexpr std::size_t kPageWidth = 100;
constexpr std::size_t kIndent = 2;
constexpr std::size_t kMaxTermColumn = 28;  // a longer term puts its text on the next line
constexpr std::size_t kStackedIndent = 6;

// `text` broken at blanks into lines of at most `width` characters, every
// line after the first starting at column `indent`.
std::string Wrap(const std::string& text, std::size_t indent, std::size_t width) {
  std::istringstream words(text);
  std::string out, word;
  std::size_t column = indent;
  bool first = true;
  while (words >> word) {
    // The 1 is the blank before the word. The first word never moves, so a word too long for the
    // line runs over instead of leaving an empty line.
    if (!first && column + 1 + word.size() > width) {
      out += "\n" + std::string(indent, ' ');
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

void WriteRows(std::string& out, const HelpSection& section) {
  if (section.stacked) {
    for (const HelpRow& row : section.rows) {
      out += std::string(kIndent, ' ') + row.term + "\n";
      if (!row.text.empty())
        out += std::string(kStackedIndent, ' ') + Wrap(row.text, kStackedIndent, kPageWidth) + "\n";
    }
    return;
  }
  std::size_t term_width = 0;
  for (const HelpRow& row : section.rows) {
    if (row.term.size() <= kMaxTermColumn) term_width = std::max(term_width, row.term.size());
  }
  // With terms of 9 and 12 characters the text starts after 2 + 12 + 2 = 16 columns, and the
  // shorter term is followed by 16 - 2 - 9 = 5 blanks.
  const std::size_t text_column = kIndent + term_width + 2;
  for (const HelpRow& row : section.rows) {
    out += std::string(kIndent, ' ') + row.term;
    if (row.text.empty()) {
      out += "\n";
      continue;
    }
    // Holds only for terms over kMaxTermColumn, as shorter ones took part in the maximum; so the
    // unsigned subtraction below cannot wrap.
    if (row.term.size() > term_width) {
      out += "\n" + std::string(text_column, ' ');
    } else {
      out += std::string(text_column - kIndent - row.term.size(), ' ');
    }
    out += Wrap(row.text, text_column, kPageWidth) + "\n";
  }
}

}  // namespace

std::string FormatHelpPage(const HelpPage& page) {
  std::string out = Wrap(page.summary, 0, kPageWidth) + "\n\n";
  for (std::size_t i = 0; i < page.usage.size(); ++i) {
    out += (i == 0 ? "Usage: " : "  or:  ") + page.usage[i] + "\n";
  }
  for (const HelpSection& section : page.sections) {
    if (section.rows.empty()) continue;
    out += "\n" + section.heading + ":\n";
    WriteRows(out, section);
  }
  if (!page.footer.empty()) out += "\n" + Wrap(page.footer, 0, kPageWidth) + "\n";
  return out;
}

}  // namespace vorlent
