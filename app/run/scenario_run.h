// Running a scenario's frames on a world.
#pragma once

#include <cstdint>
#include <optional>

#include "app/run/scenario.h"
#include "app/run/script_platform.h"
#include "app/run/state_json.h"
#include "world/world.h"

namespace vorlent {

struct RunOutcome {
  std::int32_t frames = 0;  // frames completed; a frame that raised is not
  std::optional<RunFailure> failure;
};

// Puts the map's tiles into Map, MapWidth and MapHeight (Map(c, r) from
// column c, row r of the image; column 0 and row 0 stay 0). Raises 7 when
// the grid cannot be allocated.
void PlaceMap(World& world, const MapImage& map);

// Runs `frames` frame steps, frame f seeing the keys the script lists for
// f. A run-time error ends the run: its number and report are returned
// (the tracer's report as its message box showed it), never raised.
RunOutcome RunFrames(World& world, ScriptPlatform& platform, std::int32_t frames);

// RunFrames on the scenario's world, after placing the scenario's tiles when
// it gives them (a map file is the caller's to load); an error placing them
// ends the run before its first frame and is returned the same way.
RunOutcome RunScenario(Scenario& scenario, ScriptPlatform& platform, std::int32_t frames);

}  // namespace vorlent
