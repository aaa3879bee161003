/*
 * Builds a command's help page from the options and subcommands declared in CLI11, together with
 * the words in its CommandHelp. UseCommandHelp installs a PlainFormatter; when CLI11 asks it for
 * help, it calls CommandHelpPage and hands the result to FormatHelpPage. The page is put together
 * on each request, so it follows the state of the app at that moment. OptionTerm, ValueName and
 * BuiltUsage supply the wording of single entries.
 */
#include "app/cli/command_help.h"

#include <memory>
#include <utility>

#include "app/cli/exit_status.h"

namespace vorlent {

namespace {

// A CLI11 formatter that hands every page to FormatHelpPage.
class PlainFormatter : public CLI::Formatter {
 public:
  // The formatter owns its copy of the help, because it is used long after UseCommandHelp has
  // returned.
  explicit PlainFormatter(CommandHelp help) : help_(std::move(help)) {}
  std::string make_help(const CLI::App* app, std::string /*name*/, CLI::AppFormatMode /*mode*/) const override {
    return FormatHelpPage(CommandHelpPage(*app, help_));
  }

 private:
  CommandHelp help_;
};

// Combines what CLI11 enforces with what the command checks itself; the names in help.required are
// matched by CLI11's check_name.
bool MarkedRequired(const CLI::Option& option, const CommandHelp& help) {
  if (option.get_required()) return true;
  for (const std::string& name : help.required) {
    if (option.check_name(name)) return true;
  }
  return false;
}

std::string OptionTerm(const CLI::Option& option) {
  std::string term;
  // Short names come first, and a separator is added only once the term has text: n and name with
  // the value N give "-n, --name N", a long name alone gives "--name N".
  for (const std::string& name : option.get_snames()) term += (term.empty() ? "-" : ", -") + name;
  for (const std::string& name : option.get_lnames()) term += (term.empty() ? "--" : ", --") + name;
  const std::string value = ValueName(option);
  if (!value.empty()) term += " " + value;
  return term;
}

// "ai_test trace [OPTIONS] MAP" from the options, for a command without a
// usage of its own.
std::string BuiltUsage(const CLI::App& app) {
  std::string usage = app.get_name();
  // Walks up to the root and puts each parent's name in front, so "pack" becomes "map pack" and
  // then "ai_test map pack".
  for (const CLI::App* parent = app.get_parent(); parent != nullptr; parent = parent->get_parent())
    usage = parent->get_name() + " " + usage;
  // The empty filter asks for the declared subcommands; the overload without an argument would
  // give only those found while parsing.
  if (!app.get_subcommands({}).empty()) usage += " COMMAND";
  usage += " [OPTIONS]";
  for (const CLI::Option* option : app.get_options()) {
    if (!option->get_positional()) continue;
    std::string name = option->get_name();
    // The dots are added before the brackets, so an optional list reads "[FILE...]".
    if (option->get_items_expected_max() > 1) name += "...";
    usage += " " + (option->get_required() ? name : "[" + name + "]");
  }
  return usage;
}

}  // namespace

HelpExit StandardExit(int status) {
  switch (status) {
    case kExitOk: return {status, "success"};
    case kExitLoadFailed: return {status, "the map could not be loaded (the loader's \"Error ...\" line, then why)"};
    case kExitBadArguments: return {status, "bad arguments (one line on stderr naming the fault)"};
    case kExitRunError: return {status, "a run-time error ended the run (its report on stderr)"};
    case kExitOutputFailed: return {status, "an output could not be written (one line on stderr)"};
    // Other statuses get empty words, so a command with a status of its own has to describe it
    // itself.
    default: return {status, ""};
  }
}

std::string ValueName(const CLI::Option& option) {
  // Tested first so that a flag shows no value, whatever its option text or type name says.
  if (option.get_items_expected_max() == 0) return "";  // a flag
  if (!option.get_option_text().empty()) return option.get_option_text();
  std::string name = option.get_type_name();
  // CLI11 appends validator descriptions after a colon: "INT:INT" is cut to "INT" and shown as
  // "N". Without a colon the whole name is kept.
  name = name.substr(0, name.find(':'));
  if (name == "INT" || name == "UINT") return "N";
  if (name == "FLOAT") return "NUMBER";
  if (name.empty() || name == "TEXT") return "VALUE";
  return name;
}

HelpPage CommandHelpPage(const CLI::App& app, const CommandHelp& help) {
  HelpPage page;
  page.summary = app.get_description();
  page.usage = help.usage.empty() ? std::vector<std::string>{BuiltUsage(app)} : help.usage;
  HelpSection arguments{"Arguments", {}};
  HelpSection options{"Options", {}};
  for (const CLI::Option* option : app.get_options()) {
    // The help option is held back here and added after the loop, so that it comes last and has
    // the same words for each command.
    if (option == app.get_help_ptr()) continue;
    std::string text = option->get_description();
    if (option->get_positional()) {
      arguments.rows.push_back({option->get_name(), text});
      // A positional argument gets no "(required)" mark; the usage line from BuiltUsage shows the
      // difference by its brackets.
      continue;
    }
    if (MarkedRequired(*option, help)) text = "(required) " + text;
    options.rows.push_back({OptionTerm(*option), text});
  }
  if (app.get_help_ptr() != nullptr)
    options.rows.push_back({OptionTerm(*app.get_help_ptr()), "print this help and exit"});
  HelpSection commands{"Commands", {}};
  for (const CLI::App* sub : app.get_subcommands({}))
    commands.rows.push_back({sub->get_name(), sub->get_description()});
  HelpSection examples{"Examples", help.examples, true};
  HelpSection exits{"Exit status", {}};
  for (const HelpExit& exit : help.exits) exits.rows.push_back({std::to_string(exit.status), exit.when});
  page.sections = {commands, arguments, options, examples, exits};
  return page;
}

void UseCommandHelp(CLI::App& app, CommandHelp help) {
  // The app shares ownership of the formatter, which therefore outlives this call.
  app.formatter(std::make_shared<PlainFormatter>(std::move(help)));
}

}  // namespace vorlent
