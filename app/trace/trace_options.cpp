/*
 * Turns the words of the command line into a checked TraceArgs in two steps. TraceCommandLine
 * declares the options and lets CLI11 collect their raw text; TraceArgsFrom then checks that text
 * and stops at the first fault, leaving one line of reason. It reads option counts as well as
 * strings, so it gives a useful answer only after the parser has run on the same object.
 * ParseTraceArgs joins both steps for a caller that wants a result without an exit status.
 */
#include "app/trace/trace_options.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "app/cli/command_help.h"
#include "app/cli/command_line.h"
#include "app/cli/exit_status.h"
#include "app/cli/tracer_option.h"

namespace vorlent {

namespace {

// "A,B" with two signed 16-bit numbers and exactly one comma.
bool ParsePair(std::string_view text, i16& a, i16& b) {
  // Splits at the first comma; a further one lands in the second part, where ParseInt16 refuses
  // it: "1,2,3" fails on "2,3".
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  const auto first = ParseInt16(text.substr(0, comma));
  const auto second = ParseInt16(text.substr(comma + 1));
  if (!first || !second) return false;
  // Written only once both halves are good, so a refused pair leaves the caller's values
  // untouched.
  a = *first;
  b = *second;
  return true;
}

// Why "A,B" is no pair of 16-bit numbers: the first part at fault.
std::string PairFault(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return "no comma";
  for (const std::string_view part : {text.substr(0, comma), text.substr(comma + 1)}) {
    // The integer test goes first, so the range message is kept for text that is a number but too
    // large or too small.
    if (!IsDecimalInteger(part)) return "'" + std::string(part) + "' is not an integer";
    if (!ParseInt16(part)) return "'" + std::string(part) + "' is outside -32768..32767";
  }
  return "";
}

}  // namespace

std::optional<i16> ParseInt16(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no '+'. It stops at the first foreign character, so "12x"
  // leaves ptr short of end and is refused. A number beyond 32 bits sets ec, while 40000 still
  // fits value and falls to the range test below.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
  return static_cast<i16>(value);
}

// Each option is bound by reference to a string of this same object, which must therefore outlive
// the parsing.
TraceCommandLine::TraceCommandLine()
    : app("One route trace of one tank: prints the tank's cell, the scan count and the wave grid", "ai_test trace") {
  // The pairs stay text here: TraceArgsFrom refuses a bad one with its own
  // words, which name the form expected.
  app.add_option("MAP", maps, "the map file (a binary map: `ai_test map pack` makes one of a text map)");
  app.add_option("--tank", tank, "the tank's pixel centre, two signed 16-bit numbers")->option_text("X,Y");
  app.add_option("--target", target,
                 "the target's column and row (default " + std::to_string(kRouteTarget.Col) + "," +
                     std::to_string(kRouteTarget.Row) + ")")
      ->option_text("C,R");
  app.add_option("--png", png, "also draw the wave grid into this PNG file")->option_text("FILE");
  AddTracerOption(app);
  UseCommandHelp(app,
                 {{"ai_test trace MAP --tank X,Y [--target C,R] [--png FILE]"},
                  {"--tank"},
                  {{"ai_test trace maps/death.map --tank 48,48",
                    "the tank at pixel 48,48 (cell 2,2) on the default map: its cell, the scans, the grid"},
                   {"ai_test trace maps/maze-63.map --tank 2000,2000 --png /tmp/maze.png",
                    "a wave through the maze toward cell 2,2, also drawn"}},
                  {{kExitOk, "the trace printed"},
                   StandardExit(kExitLoadFailed),
                   StandardExit(kExitBadArguments),
                   {kExitRunError, "the trace ended with a run-time error, e.g. error 9 when the wave ran off the map"},
                   StandardExit(kExitOutputFailed)}});
}

std::optional<TraceArgs> TraceArgsFrom(const TraceCommandLine& line, std::string& reason) {
  TraceArgs args;
  if (line.maps.empty()) {
    reason = "missing the map file";
    return std::nullopt;
  }
  // The positional argument is a vector, so a second map arrives here and can be quoted in the
  // reason.
  if (line.maps.size() > 1) {
    reason = "more than one map file given ('" + line.maps[1] + "')";
    return std::nullopt;
  }
  args.map_path = line.maps.front();
  // The count tells an absent option from one given with empty text; the latter goes on to
  // ParsePair and is refused for its missing comma.
  if (line.app.count("--tank") == 0) {
    reason = "missing --tank X,Y";
    return std::nullopt;
  }
  if (!ParsePair(line.tank, args.tank_x, args.tank_y)) {
    reason = "--tank expects X,Y with two signed 16-bit numbers, got '" + line.tank + "': " + PairFault(line.tank);
    return std::nullopt;
  }
  // Without the option, the default kRouteTarget stays. Only the 16-bit range is checked here, not
  // whether the cell lies on the map, which is not loaded yet.
  if (line.app.count("--target") != 0 && !ParsePair(line.target, args.target.Col, args.target.Row)) {
    reason =
        "--target expects C,R with two signed 16-bit numbers, got '" + line.target + "': " + PairFault(line.target);
    return std::nullopt;
  }
  // An empty png_path means that no picture is wanted, so an empty name must be refused here or
  // the request would be dropped silently.
  if (line.app.count("--png") != 0 && line.png.empty()) {
    reason = "--png needs a file name";
    return std::nullopt;
  }
  args.png_path = line.png;
  return args;
}

std::optional<TraceArgs> ParseTraceArgs(int argc, const char* const* argv, std::string& error) {
  TraceCommandLine line;
  switch (ReadCommandLine(line.app, argc, argv, error)) {
    case CommandLineRead::kGo: return TraceArgsFrom(line, error);
    case CommandLineRead::kHelp: error = "help asked for"; return std::nullopt;
    case CommandLineRead::kRefused: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vorlent
