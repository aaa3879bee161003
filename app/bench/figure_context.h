// What a figure file says about where its figures were taken: the build,
// the tracer, the machine and the moment. `compare` reads it back to say
// when two files' figures come from machines that differ in a way that
// moves the figures.
#pragma once

#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/bench/machine_check.h"
#include "world/world.h"

namespace vorlent {

struct FigureContext {
  std::string version;                  // the program's X.Y.Z
  std::optional<std::string> commit;    // of the source tree built, "-dirty" with local edits; absent without git
  std::string build_type;               // CMake's build type
  std::string tracer;                   // the route tracer that ran: --tracer's, or what "auto" runs here
  std::optional<std::string> cpu;       // the CPU's model name
  std::optional<std::string> governor;  // the frequency governor(s) of the CPUs the run may use
  std::optional<double> load;           // 1-minute load average at the start
  std::optional<int> pinned;            // the CPU of --pin
  std::string date;                     // the start, ISO 8601 in UTC
};

// The context of a run starting now, from what `facts` read of the machine.
FigureContext FigureContextOf(const MachineFacts& facts, std::optional<int> pinned_cpu, std::time_t now);

// The build's own lines of `ai_test --version --verbose` after the tracer:
// "commit C" (or "commit unknown") and "build type T", each with its "\n".
std::string BuildLines();

// {"version", "commit", "buildType", "tracer", "cpu", "governor", "load",
// "pinned", "date"}; what is absent is null.
nlohmann::ordered_json FigureContextJson(const FigureContext& context);

// "YYYY-MM-DDTHH:MM:SSZ".
std::string IsoDateUtc(std::time_t time);

// A short digest of the map's size and tiles (columns 1..MapWidth, rows
// 1..MapHeight): 8 hex digits, so that two different maps of one size tell
// apart in a figure file.
std::string MapDigest(const World& world);

// The summary's "map" member: {"width", "height", "path", "digest"}.
nlohmann::ordered_json FigureMapJson(const World& world, const std::string& path);

}  // namespace vorlent
