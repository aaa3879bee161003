// A scenario written out: the world a run starts from, its frames and the
// keys held in them, in the form ParseScenario reads, so that `ai_test run`
// replays it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "app/run/script_platform.h"
#include "world/world.h"

namespace vorlent {

// {"map": the tiles, "frames", "ownerImmune", "tanks", "players", "bullets"
// (every record), "keys": one entry per frame of `keys` that holds any}.
// The route grids are left out: a scenario starts without them.
nlohmann::json ScenarioJson(const World& start, std::int32_t frames, const KeyScript& keys);

}  // namespace vorlent
