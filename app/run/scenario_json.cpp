/*
 * Builds the scenario as one JSON value: RecordTablesJson supplies the three record tables, and
 * the map, frame count, immunity flag and held keys are added to that object.
 */
#include "app/run/scenario_json.h"

#include "app/run/scenario_fields.h"
#include "app/run/state_json.h"

namespace vorlent {

using nlohmann::json;

namespace {

// {"width", "height", "tiles": rows 1..MapHeight of columns 1..MapWidth}.
json MapJson(const World& world) {
  json rows = json::array();
  for (int r = 1; r <= world.MapHeight; ++r) {
    json row = json::array();
    for (int c = 1; c <= world.MapWidth; ++c) {
      const std::uint8_t* tile = world.Map.Find(c, r);
      // A cell the grid lacks is written as 0, so the row keeps its full length.
      row.push_back(tile != nullptr ? *tile : 0);
    }
    rows.push_back(std::move(row));
  }
  // A negative size is written as 0, matching the loops above, which add nothing for it.
  return {{kMapWidth, std::max<int>(world.MapWidth, 0)},
          {kMapHeight, std::max<int>(world.MapHeight, 0)},
          {kMapTiles, std::move(rows)}};
}

}  // namespace

json ScenarioJson(const World& start, std::int32_t frames, const KeyScript& keys) {
  json scenario = RecordTablesJson(start);
  scenario["map"] = MapJson(start);
  scenario["frames"] = frames;
  scenario["ownerImmune"] = start.OwnerImmune != 0;
  json held = json::array();
  for (const auto& [frame, codes] : keys) {
    if (!codes.empty()) held.push_back({{"frame", frame}, {"down", codes}});
  }
  scenario["keys"] = std::move(held);
  return scenario;
}

}  // namespace vorlent
