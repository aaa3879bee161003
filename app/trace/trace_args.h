// The arguments of `ai_test trace MAP --tank X,Y [--target C,R] [--png FILE]`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "world/world.h"

namespace vorlent {

struct TraceArgs {
  std::string map_path;
  i16 tank_x = 0;  // pixels
  i16 tank_y = 0;
  RouteTarget target{2, 2};
  std::string png_path;  // empty: no picture
  bool help = false;
};

// A signed 16-bit decimal number, optional leading '-', nothing else.
std::optional<i16> ParseInt16(std::string_view text);

// Parses argv[1..argc-1] (argv[0] is the subcommand). Returns the arguments,
// or nullopt with a one-line reason in `error`.
std::optional<TraceArgs> ParseTraceArgs(int argc, const char* const* argv, std::string& error);

}  // namespace vorlent
