// The scenario of `ai_test run`: a world set up from JSON, the number of
// frames to run and the keys held in each frame.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/map/map_text.h"
#include "world/world.h"

namespace vorlent {

// A scenario that cannot be run. member() is the path of the member at
// fault, such as "tanks[2].x" (empty when the text is not JSON at all).
class ScenarioRefused : public std::runtime_error {
 public:
  ScenarioRefused(std::string member, const std::string& reason);
  const std::string& member() const { return member_; }

 private:
  std::string member_;
};

struct Scenario {
  // No map, a map file path (relative to the scenario's folder) or the tiles
  // themselves (MapImage keeps them column by column).
  std::variant<std::monostate, std::string, MapImage> map;
  std::int32_t frames = 1;
  // TankTable, PlayerTable, BulletTable and OwnerImmune as the scenario
  // gives them; the map and the routes are left empty.
  World world;
  // Frame (from 1) -> virtual-key codes held in it, sorted, without repeats.
  std::map<std::int32_t, std::vector<std::int32_t>> keys;
};

// Reads a scenario. Raises ScenarioRefused for text that is not JSON or
// holds a NUL byte, a member that is unknown, of the wrong type or given
// twice in one object, an index outside its table or given twice, a map
// path that is empty or holds a NUL, and a number outside the signed 16-bit
// range (or outside the member's own range, such as a tile beyond 0..255).
Scenario ParseScenario(std::string_view json_text);

}  // namespace vorlent
