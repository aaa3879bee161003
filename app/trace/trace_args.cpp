/*
 * Turns the arguments of the trace subcommand into a TraceArgs in one left-to-right pass. Values
 * that are pairs are split at the comma and converted by ParseInt16, and a refused pair is
 * examined a second time just to word the reason. The first fault met ends the parse with nullopt
 * and its reason, while a missing map or tank position shows only after the loop.
 */
#include "app/trace/trace_args.h"

#include <charconv>
#include <cstdint>

#include "app/cli/decimal_option.h"

namespace vorlent {

namespace {

// "A,B" with two signed 16-bit numbers and exactly one comma.
bool ParsePair(std::string_view text, i16& a, i16& b) {
  // The first comma is enough to refuse a second one: "1,2,3" leaves "2,3" as the second part,
  // which ParseInt16 rejects. The outputs are written only when both parts are good.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  const auto first = ParseInt16(text.substr(0, comma));
  const auto second = ParseInt16(text.substr(comma + 1));
  if (!first || !second) return false;
  a = *first;
  b = *second;
  return true;
}

// Why "A,B" is no pair of 16-bit numbers: the first part at fault.
std::string PairFault(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return "no comma";
  for (const std::string_view part : {text.substr(0, comma), text.substr(comma + 1)}) {
    if (!IsDecimalInteger(part)) return "'" + std::string(part) + "' is not an integer";
    if (!ParseInt16(part)) return "'" + std::string(part) + "' is outside -32768..32767";
  }
  return "";
}

}  // namespace

// The number is read into 32 bits so that the 16-bit range can be tested: "40000" converts and
// then fails the range check, "99999999999" already fails in from_chars, and "12x" stops short of
// the end.
std::optional<i16> ParseInt16(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
  return static_cast<i16>(value);
}

std::optional<TraceArgs> ParseTraceArgs(int argc, const char* const* argv, std::string& error) {
  TraceArgs args;
  bool have_map = false, have_tank = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Help returns before the checks for required arguments, so the other fields may still hold
      // their defaults.
      args.help = true;
      return args;
    }
    if (arg.size() < 2 || arg.substr(0, 2) != "--") {
      if (arg.size() > 1 && arg[0] == '-') {
        error = "unknown option '" + std::string(arg) + "'";
        return std::nullopt;
      }
      if (have_map) {
        error = "more than one map file given ('" + std::string(arg) + "')";
        return std::nullopt;
      }
      args.map_path = std::string(arg);
      have_map = true;
      continue;
    }
    // --name VALUE or --name=VALUE
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (name != "--tank" && name != "--target" && name != "--png") {
      error = "unknown option '" + std::string(name) + "'";
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      // The next argument is taken whatever it looks like, which lets "--tank -5,3" pass a
      // negative number.
      value = argv[++i];
    }
    if (name == "--png") {
      if (value->empty()) {
        error = "--png needs a file name";
        return std::nullopt;
      }
      args.png_path = std::string(*value);
    } else if (name == "--tank") {
      if (!ParsePair(*value, args.tank_x, args.tank_y)) {
        error = "--tank expects X,Y with two signed 16-bit numbers, got '" + std::string(*value) +
                "': " + PairFault(*value);
        return std::nullopt;
      }
      have_tank = true;
    } else if (!ParsePair(*value, args.target.Col, args.target.Row)) {
      error = "--target expects C,R with two signed 16-bit numbers, got '" + std::string(*value) +
              "': " + PairFault(*value);
      return std::nullopt;
    }
  }
  if (!have_map) {
    error = "missing the map file";
    return std::nullopt;
  }
  if (!have_tank) {
    error = "missing --tank X,Y";
    return std::nullopt;
  }
  return args;
}

}  // namespace vorlent
