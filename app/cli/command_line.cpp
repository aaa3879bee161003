#include "app/cli/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/cli/exit_status.h"
#include "app/cli/nearest_name.h"

namespace vorlent {

namespace {

constexpr const char* kDecimalCheck = "DECIMAL";

// CLI11 takes the last of a repeated flag without a word; a repeated option
// usually means a typing slip, so both are refused. Options that collect
// several values (a list of files) keep collecting.
void RefuseRepeats(CLI::App& app) {
  for (CLI::Option* option : app.get_options()) {
    if (option->get_items_expected_max() <= 1 && !option->get_positional()) {
      option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
  }
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) RefuseRepeats(*sub);
}

// CLI11 also reads 0x2, 0b10 and 1e9 as integers; the commands do not.
void RequireDecimalIntegers(CLI::App& app) {
  for (CLI::Option* option : app.get_options()) {
    const std::string type = option->get_type_name();
    if (type != "INT" && type != "UINT") continue;
    try {
      option->get_validator(kDecimalCheck);
    } catch (const CLI::OptionNotFound&) {
      option->check(DecimalInteger());
    }
  }
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) RequireDecimalIntegers(*sub);
}

// Options are "--name" and "-n" on every system: CLI11 would take a path
// such as "/maps/a.map" for a "/name" option on Windows.
void DashOptionsOnly(CLI::App& app) {
  app.allow_windows_style_options(false);
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) DashOptionsOnly(*sub);
}

// CLI11's messages are one line already; a break inside a quoted argument
// must not make them two.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// A word from the command line as it goes into a refusal: at most 64 bytes.
std::string Echoed(std::string_view word) {
  constexpr std::size_t kLongest = 64;
  return word.size() <= kLongest ? std::string(word) : std::string(word.substr(0, kLongest)) + "...";
}

// "ai_test map pack": the names of `app` and the commands above it.
std::string FullName(const CLI::App& app) {
  return app.get_parent() != nullptr ? FullName(*app.get_parent()) + " " + app.get_name() : app.get_name();
}

// The subcommand the arguments went to, or `app` itself.
const CLI::App& ChosenCommand(const CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands()) return ChosenCommand(*sub);
  return app;
}

std::vector<std::string> OptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

bool IsOption(const CLI::App& app, const std::string& word) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->check_name(word)) return true;
  }
  return false;
}

// What was typed amiss among the arguments CLI11 could not place: the first
// unknown option, or an unknown subcommand where one was to come, with the
// nearest known name; empty when none of them is that.
std::string UnknownName(const CLI::App& app, const std::vector<std::string>& extras) {
  const CLI::App& chosen = ChosenCommand(app);
  for (const std::string& word : extras) {
    if (word.size() < 2 || word[0] != '-' || IsDecimalInteger(word.substr(0, word.find(',')))) continue;
    const std::string name = word.substr(0, word.find('='));
    if (IsOption(chosen, name)) continue;
    const auto nearest = NearestName(name, OptionNames(chosen));
    return "unknown option '" + Echoed(name) + "'" +
           (nearest ? "; did you mean '" + *nearest + "'?" : " (" + FullName(chosen) + " --help lists the options)");
  }
  if (&chosen == &app && !extras.empty() && !app.get_subcommands({}).empty()) {
    std::vector<std::string> names;
    for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
    const auto nearest = NearestName(extras.front(), names);
    return "unknown command '" + Echoed(extras.front()) + "'" +
           (nearest ? "; did you mean '" + *nearest + "'?" : " (" + app.get_name() + " --help lists the commands)");
  }
  return "";
}

// The part of CLI11's message after "NAME: ", and NAME.
std::pair<std::string, std::string> NameAndRest(const std::string& what) {
  const std::size_t colon = what.find(": ");
  if (colon == std::string::npos) return {"", what};
  return {what.substr(0, colon), what.substr(colon + 2)};
}

// The value an option takes, as its help names it ("FILE", "N").
std::string ValueName(const CLI::App& app, const std::string& option) {
  for (const CLI::Option* o : app.get_options())
    if (o->check_name(option) && !o->get_option_text().empty()) return o->get_option_text();
  return "a value";
}

// CLI11's own words for a refusal in this program's: what is amiss and what
// to do, the same way for every command. Messages of the commands' own
// checks (a number out of range) pass as they are.
std::string PlainReason(const CLI::ParseError& e, const CLI::App& app) {
  const CLI::App& chosen = ChosenCommand(app);
  const std::string help = " (" + FullName(chosen) + " --help)";
  const std::string what = OneLine(e.what());
  const auto [name, rest] = NameAndRest(what);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
    if (rest.find("At Most") != std::string::npos) return Echoed(name) + " is given more than once; give it once";
    if (rest.find("missing") != std::string::npos)
      return Echoed(name) + " needs " + ValueName(chosen, name) + " after it" + help;
  }
  if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    if (what.starts_with("A subcommand")) {
      std::string names;
      const auto subs = chosen.get_subcommands({});
      for (std::size_t k = 0; k < subs.size(); ++k)
        names += (k == 0 ? "" : k + 1 == subs.size() ? " or " : ", ") + subs[k]->get_name();
      return "needs a command: " + names + help;
    }
    if (what.ends_with(" is required")) return "missing " + what.substr(0, what.size() - 12) + help;
  }
  if (const auto* extras = dynamic_cast<const CLI::ExtrasError*>(&e); extras != nullptr) {
    const std::vector<std::string> left = chosen.remaining(true);
    const std::string first = left.empty() ? rest : left.front();
    return "unexpected argument '" + Echoed(first) + "'" +
           (left.size() > 1 ? " and " + std::to_string(left.size() - 1) + " more" : "") + help;
  }
  if (dynamic_cast<const CLI::RequiresError*>(&e) != nullptr) {
    const std::size_t at = what.find(" requires ");
    if (at != std::string::npos) return what.substr(0, at) + " needs " + what.substr(at + 10) + " too" + help;
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) {
    const std::size_t at = what.find(" excludes ");
    if (at != std::string::npos)
      return what.substr(0, at) + " and " + what.substr(at + 10) + " cannot go together" + help;
  }
  return what;
}

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

CommandLineRead ReadCommandLine(CLI::App& app, int argc, const char* const* argv, std::string& reason) {
  RefuseRepeats(app);
  RequireDecimalIntegers(app);
  DashOptionsOnly(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return CommandLineRead::kHelp;
  } catch (const CLI::ExtrasError& e) {
    reason = UnknownName(app, app.remaining(true));
    if (reason.empty()) reason = PlainReason(e, app);
    return CommandLineRead::kRefused;
  } catch (const CLI::ParseError& e) {
    // A subcommand was required, and what came instead may be a slip.
    if (!app.get_subcommands({}).empty() && app.get_subcommands().empty())
      reason = UnknownName(app, app.remaining(true));
    if (reason.empty()) reason = PlainReason(e, app);
    return CommandLineRead::kRefused;
  }
  return CommandLineRead::kGo;
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv) {
  std::string reason;
  switch (ReadCommandLine(app, argc, argv, reason)) {
    case CommandLineRead::kGo: return std::nullopt;
    case CommandLineRead::kHelp: {
      // CLI11 hands this on to the subcommand asked about (`map pack --help`).
      const std::string help = app.help();
      std::fwrite(help.data(), 1, help.size(), stdout);
      return kExitOk;
    }
    case CommandLineRead::kRefused: break;
  }
  return RefuseArguments(app, reason);
}

bool IsDecimalInteger(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

CLI::Validator DecimalInteger() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        return IsDecimalInteger(value) ? std::string() : "'" + value + "' is not an integer (decimal digits only)";
      },
      "INT", kDecimalCheck);
}

CLI::Validator InRange(long long low, long long high) {
  return CLI::Validator(
      [low, high](std::string& value) -> std::string {
        char* end = nullptr;
        errno = 0;
        const long long number = std::strtoll(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || errno != 0 || number < low || number > high)
          return value + " is outside " + std::to_string(low) + ".." + std::to_string(high);
        return "";
      },
      "");
}

CLI::Validator InRange(double low, double high) {
  return CLI::Validator(
      [low, high](std::string& value) -> std::string {
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !(number >= low && number <= high))
          return value + " is outside " + NumberText(low) + ".." + NumberText(high);
        return "";
      },
      "");
}

int RefuseArguments(const CLI::App& app, std::string_view reason) {
  // The command the arguments went to ("ai_test map pack"), and a reason
  // that echoes a long argument kept to its start and its end.
  const std::string name = FullName(ChosenCommand(app));
  constexpr std::size_t kLongest = 300;
  std::string line(reason);
  if (line.size() > kLongest) line = line.substr(0, kLongest / 2) + "..." + line.substr(line.size() - kLongest / 3);
  std::fprintf(stderr, "%s: %s\n", name.c_str(), line.c_str());
  return kExitBadArguments;
}

}  // namespace vorlent
