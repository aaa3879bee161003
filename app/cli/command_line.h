// Reading a command's arguments with CLI11, the same way for every command:
// `--help` prints the command's help on stdout, an option given twice is
// refused like any other bad argument, and `--` ends the options so that a
// file name starting with a dash can follow it.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vorlent {

enum class CommandLineRead { kGo, kHelp, kRefused };

// Parses argv (argv[0] is the command's name) into the options of `app` and
// its subcommands; on kRefused `reason` holds one line without its break.
// Every single-value option and flag is made to refuse a repetition, and
// every integer option to take decimal digits only. An unknown option or
// subcommand is named with the nearest known one, if any is near.
CommandLineRead ReadCommandLine(CLI::App& app, int argc, const char* const* argv, std::string& reason);

// ReadCommandLine, then what every command does with the result: nullopt
// to go on, or the exit status after the help (exit 0) or the refusal (exit
// 2, see RefuseArguments) has been written.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv);

// Numbers on the command line are written alike everywhere: decimal digits
// with an optional leading '-', nothing else (no 0x2, no 1e9, no blanks).
bool IsDecimalInteger(std::string_view text);
// That rule as a CLI11 check, to be given before any range check of an
// option so that "1e9" reads as no integer rather than as out of range.
// ReadCommandLine adds it to every integer option that lacks it.
CLI::Validator DecimalInteger();

// A range check of a number whose refusal reads "0 is outside 1..86400"
// (after the option's name), whatever the type of the option.
CLI::Validator InRange(long long low, long long high);
CLI::Validator InRange(double low, double high);

// Writes "<app's name>: <reason>" as one line on stderr and returns the exit
// status of bad arguments; for checks made after parsing.
int RefuseArguments(const CLI::App& app, std::string_view reason);

}  // namespace vorlent
