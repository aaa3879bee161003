/*
 * Turns --tracer NAME into a call of UseTracer while the arguments are parsed, and hands its
 * reason for a refusal to CLI11 as a validation error.
 */
#include "app/cli/tracer_option.h"

#include <string>

#include "ai/route_trace.h"

namespace vorlent {

void AddTracerOption(CLI::App& app) {
  app.add_option_function<std::string>(
         "--tracer",
         [](const std::string& name) {
           if (std::string refused; !UseTracer(name, refused)) throw CLI::ValidationError("--tracer", refused);
         },
         "route tracer: auto (default: the one the game picks for the map and CPU), " + TracerNameList() +
             "; all leave the same results")
      ->option_text("NAME");
}

}  // namespace vorlent
