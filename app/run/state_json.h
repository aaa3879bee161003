// The world state as the run command prints it.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "world/world.h"

namespace vorlent {

// The run-time error that ended a run: its number and the report shown.
struct RunFailure {
  int number = 0;
  std::string report;
};

// {"frames", "error", "ownerImmune", "map", "tanks", "players", "bullets",
// "routes"}: every record of every table, booleans as true/false, on one
// line in JsonText's layout. Goes to `write` in pieces, the map and each
// route grid a row at a time, so that no large map is held as text.
void WriteStateJson(const World& world, std::int32_t frames, const std::optional<RunFailure>& error,
                    const std::function<void(std::string_view)>& write);
// {"bullets", "players", "tanks"}: every record of the three tables as the
// state prints them, which is also how a scenario gives them.
nlohmann::json RecordTablesJson(const World& world);
// The same text as one string.
std::string StateJsonText(const World& world, std::int32_t frames, const std::optional<RunFailure>& error);

}  // namespace vorlent
