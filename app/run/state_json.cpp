#include "app/run/state_json.h"

#include "app/run/scenario_fields.h"

namespace vorlent {

using nlohmann::json;

namespace {

json MapJson(const World& world) {
  // Rows 1..MapHeight of columns 1..MapWidth, as a scenario gives them.
  json rows = json::array();
  for (int r = 1; r <= world.MapHeight; ++r) {
    json row = json::array();
    for (int c = 1; c <= world.MapWidth; ++c) {
      const std::uint8_t* tile = world.Map.Find(c, r);
      row.push_back(tile != nullptr ? *tile : 0);
    }
    rows.push_back(std::move(row));
  }
  return {{kMapWidth, world.MapWidth}, {kMapHeight, world.MapHeight}, {kMapTiles, std::move(rows)}};
}

// The record's index and every field of `fields`.
template <class T, std::size_t N>
json RecordJson(const T& record, int index, const RecordField<T> (&fields)[N]) {
  json out = {{kIndexMember, index}};
  for (const RecordField<T>& f : fields) {
    const i16 value = record.*f.field;
    out[f.name] = f.boolean ? json(value != 0) : json(value);
  }
  return out;
}

json TankJson(const Tank& t, int index) {
  json out = RecordJson(t, index, kTankFields);
  out[kTimersMember] = {t.Timers(1), t.Timers(2), t.Timers(3)};
  return out;
}

json PlayerJson(const PlayerSlot& p, int index) { return RecordJson(p, index, kPlayerFields); }

json BulletJson(const Bullet& b, int index) { return RecordJson(b, index, kBulletFields); }

json RouteJson(const RouteRecord& route, int index) {
  json grid = nullptr;  // never traced
  if (route.Grid.exists()) {
    grid = json::array();
    for (int r = 0; r <= route.Grid.max_row(); ++r) {
      json row = json::array();
      for (int c = 0; c <= route.Grid.max_col(); ++c) row.push_back(route.Grid.Get(c, r));
      grid.push_back(std::move(row));
    }
  }
  return {{kIndexMember, index}, {"cellX", route.CellX}, {"cellY", route.CellY}, {"grid", std::move(grid)}};
}

template <class T, int Lo, int Hi, class F>
json TableJson(const Table<T, Lo, Hi>& table, F record) {
  json list = json::array();
  for (int i = Lo; i <= Hi; ++i) list.push_back(record(table(i), i));
  return list;
}

}  // namespace

json StateJson(const World& world, std::int32_t frames, const std::optional<RunFailure>& error) {
  json failure = nullptr;
  if (error) failure = {{"number", error->number}, {"report", error->report}};
  return {{"frames", frames},
          {"error", std::move(failure)},
          {"ownerImmune", world.OwnerImmune != 0},
          {"map", MapJson(world)},
          {"tanks", TableJson(world.TankTable, TankJson)},
          {"players", TableJson(world.PlayerTable, PlayerJson)},
          {"bullets", TableJson(world.BulletTable, BulletJson)},
          {"routes", TableJson(world.RouteTable, RouteJson)}};
}

}  // namespace vorlent
