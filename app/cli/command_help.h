// Every command's --help in the shared style of help_page.h, made from the
// options the command declares. A command gives each option a plain value
// name with `->option_text("FILE")` (its type name stays CLI11's, which the
// reader's integer check looks at), and here its usage, the options it
// checks itself, examples and exit statuses.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "app/cli/help_page.h"

namespace vorlent {

struct HelpExit {
  int status;
  std::string when;
};

struct CommandHelp {
  std::vector<std::string> usage;     // "ai_test trace MAP --tank X,Y [OPTIONS]"; empty: built from the options
  std::vector<std::string> required;  // options the command refuses to go without, CLI11 not knowing it
  std::vector<HelpRow> examples;      // a command line as typed, what it does
  std::vector<HelpExit> exits;
};

// The words of the statuses the commands share (exit_status.h).
HelpExit StandardExit(int status);

// From now on --help of `app` (a command, or a subcommand such as `map
// pack`, whose formatter is its own) prints the page of `help` with the
// options `app` holds when the help is asked for, so that options added
// after this call are listed too.
void UseCommandHelp(CLI::App& app, CommandHelp help);

// The page `app`'s --help prints.
HelpPage CommandHelpPage(const CLI::App& app, const CommandHelp& help);

// The value an option takes as its help shows it: its option text, or else
// its type name without what the validators add, CLI11's own labels made
// plain ("N" for an integer); empty for a flag.
std::string ValueName(const CLI::Option& option);

}  // namespace vorlent
