// The arguments of `ai_test trace MAP --tank X,Y [--target C,R] [--png FILE]`.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/frame_step.h"
#include "world/world.h"

namespace vorlent {

struct TraceArgs {
  std::string map_path;
  i16 tank_x = 0;  // pixels
  i16 tank_y = 0;
  RouteTarget target = kRouteTarget;  // the game's own
  std::string png_path;               // empty: no picture
};

// A signed 16-bit decimal number, optional leading '-', nothing else.
std::optional<i16> ParseInt16(std::string_view text);

// The command's parser and the text its options collect; TraceArgsFrom
// reads the text once the parser has run.
struct TraceCommandLine {
  TraceCommandLine();
  TraceCommandLine(const TraceCommandLine&) = delete;
  TraceCommandLine& operator=(const TraceCommandLine&) = delete;

  CLI::App app;
  std::vector<std::string> maps;  // more than one is refused with a reason of its own
  std::string tank, target, png;
};

// The arguments that the parsed text stands for, or nullopt with a one-line
// reason naming the option at fault.
std::optional<TraceArgs> TraceArgsFrom(const TraceCommandLine& line, std::string& reason);

// Parses argv (argv[0] is the subcommand) with the shared reader, then
// TraceArgsFrom; nullopt with a one-line reason in `error` (also for --help).
std::optional<TraceArgs> ParseTraceArgs(int argc, const char* const* argv, std::string& error);

}  // namespace vorlent
