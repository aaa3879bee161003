// The world state as the run command prints it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "world/world.h"

namespace vorlent {

// The run-time error that ended a run: its number and the report shown.
struct RunFailure {
  int number = 0;
  std::string report;
};

// {"frames", "error", "ownerImmune", "map", "tanks", "players", "bullets",
// "routes"}: every record of every table, booleans as true/false.
nlohmann::json StateJson(const World& world, std::int32_t frames, const std::optional<RunFailure>& error);

}  // namespace vorlent
