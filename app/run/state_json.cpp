#include "app/run/state_json.h"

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
  return {{"width", world.MapWidth}, {"height", world.MapHeight}, {"tiles", std::move(rows)}};
}

json TankJson(const Tank& t, int index) {
  return {{"index", index},
          {"x", t.X},
          {"y", t.Y},
          {"timers", {t.Timers(1), t.Timers(2), t.Timers(3)}},
          {"direction", t.Direction},
          {"frags", t.Frags},
          {"team", t.Team},
          {"alive", t.Alive != 0},
          {"reload1", t.Reload1},
          {"reload2", t.Reload2},
          {"respawnTimer", t.RespawnTimer},
          {"spawnX", t.SpawnX},
          {"spawnY", t.SpawnY},
          {"stepPhase", t.StepPhase}};
}

json PlayerJson(const PlayerSlot& p, int index) {
  return {{"index", index},       {"active", p.Active != 0}, {"keyUp", p.KeyUp},     {"keyDown", p.KeyDown},
          {"keyLeft", p.KeyLeft}, {"keyRight", p.KeyRight},  {"heldKey", p.HeldKey}, {"keyFire", p.KeyFire}};
}

json BulletJson(const Bullet& b, int index) {
  return {{"index", index},           {"active", b.Active != 0}, {"x", b.X},          {"y", b.Y},
          {"direction", b.Direction}, {"owner", b.Owner},        {"weapon", b.Weapon}};
}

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
  return {{"index", index}, {"cellX", route.CellX}, {"cellY", route.CellY}, {"grid", std::move(grid)}};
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
