// A help page in the one style every command's --help shares: a summary
// line, the usage, then sections of rows (an argument or option and what it
// does, an example and what it shows, an exit status and when it happens).
// The man page is made from these pages, so the headings and the two-space
// indents are what help2man reads.
#pragma once

#include <string>
#include <vector>

namespace vorlent {

struct HelpRow {
  std::string term;  // "--seconds S", "MAP", "0", or a command line
  std::string text;  // what it means; wrapped to the page's width
};

struct HelpSection {
  std::string heading;  // "Options", "Examples", ...: printed with a colon
  std::vector<HelpRow> rows;
  // Each term on a line of its own with its text indented below it, as an
  // example's command line is too long to share a line.
  bool stacked = false;
};

struct HelpPage {
  std::string summary;             // one sentence: what the command does
  std::vector<std::string> usage;  // the first after "Usage: ", the others after "  or:  "
  std::vector<HelpSection> sections;
  std::string footer;  // a closing paragraph, if any
};

// The page as text, lines of at most 80 columns (or COLUMNS, 40..1000,
// where it is set) except where a single word is longer, ending in a line
// break.
std::string FormatHelpPage(const HelpPage& page);

}  // namespace vorlent
