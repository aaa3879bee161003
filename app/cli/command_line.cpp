#include "app/cli/command_line.h"

#include <cstdio>

#include "app/cli/exit_status.h"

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

}  // namespace

CommandLineRead ReadCommandLine(CLI::App& app, int argc, const char* const* argv, std::string& reason) {
  RefuseRepeats(app);
  RequireDecimalIntegers(app);
  DashOptionsOnly(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return CommandLineRead::kHelp;
  } catch (const CLI::ParseError& e) {
    reason = OneLine(e.what());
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

int RefuseArguments(const CLI::App& app, std::string_view reason) {
  const std::string& name = app.get_name();
  std::fprintf(stderr, "%s: %.*s\n", name.c_str(), static_cast<int>(reason.size()), reason.data());
  return kExitBadArguments;
}

}  // namespace vorlent
