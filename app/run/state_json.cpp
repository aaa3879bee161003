#include "app/run/state_json.h"

#include <nlohmann/json.hpp>

#include "app/cli/json_text.h"
#include "app/run/scenario_fields.h"

namespace vorlent {

using nlohmann::json;

namespace {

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

template <class T, int Lo, int Hi, class F>
json TableJson(const Table<T, Lo, Hi>& table, F record) {
  json list = json::array();
  for (int i = Lo; i <= Hi; ++i) list.push_back(record(table(i), i));
  return list;
}

using Sink = std::function<void(std::string_view)>;

std::string Quoted(const char* name) { return std::string("\"") + name + "\": "; }

// "[a, b, c]": cells (col, row) for col = first..last of one row, 0 where
// the grid has no cell.
void WriteRow(const ByteGrid& grid, int row, int first, int last, std::string& line, const Sink& write) {
  line = "[";
  for (int c = first; c <= last; ++c) {
    if (c != first) line += ", ";
    const std::uint8_t* cell = grid.Find(c, row);
    line += std::to_string(cell != nullptr ? *cell : 0);
  }
  line += ']';
  write(line);
}

// {height, tiles: rows 1..MapHeight of columns 1..MapWidth, width}, as a
// scenario gives them, a row at a time; members in JsonText's name order.
void WriteMap(const World& world, const Sink& write) {
  std::string line;
  write("{" + Quoted(kMapHeight) + std::to_string(world.MapHeight) + ", " + Quoted(kMapTiles) + "[");
  for (int r = 1; r <= world.MapHeight; ++r) {
    if (r != 1) write(", ");
    WriteRow(world.Map, r, 1, world.MapWidth, line, write);
  }
  write("], " + Quoted(kMapWidth) + std::to_string(world.MapWidth) + "}");
}

// {"cellX", "cellY", "grid": null (never traced) or rows 0..max_row, index}.
void WriteRoute(const RouteRecord& route, int index, const Sink& write) {
  write("{\"cellX\": " + std::to_string(route.CellX) + ", \"cellY\": " + std::to_string(route.CellY) + ", \"grid\": ");
  if (!route.Grid.exists()) {
    write("null");
  } else {
    std::string line;
    write("[");
    for (int r = 0; r <= route.Grid.max_row(); ++r) {
      if (r != 0) write(", ");
      WriteRow(route.Grid, r, 0, route.Grid.max_col(), line, write);
    }
    write("]");
  }
  write(", " + Quoted(kIndexMember) + std::to_string(index) + "}");
}

}  // namespace

void WriteStateJson(const World& world, std::int32_t frames, const std::optional<RunFailure>& error,
                    const Sink& write) {
  json failure = nullptr;
  if (error) failure = {{"number", error->number}, {"report", error->report}};
  // Members in name order, as JsonText prints every object; the map and the
  // route grids go out a row at a time, the small tables as whole values.
  write("{\"bullets\": " + JsonText(TableJson(world.BulletTable, BulletJson)));
  write(", \"error\": " + JsonText(failure));
  write(", \"frames\": " + std::to_string(frames));
  write(", \"map\": ");
  WriteMap(world, write);
  write(std::string(", \"ownerImmune\": ") + (world.OwnerImmune != 0 ? "true" : "false"));
  write(", \"players\": " + JsonText(TableJson(world.PlayerTable, PlayerJson)));
  write(", \"routes\": [");
  for (int i = 1; i <= kTanks; ++i) {
    if (i != 1) write(", ");
    WriteRoute(world.RouteTable(i), i, write);
  }
  write("], \"tanks\": " + JsonText(TableJson(world.TankTable, TankJson)) + "}");
}

json RecordTablesJson(const World& world) {
  return {{"bullets", TableJson(world.BulletTable, BulletJson)},
          {"players", TableJson(world.PlayerTable, PlayerJson)},
          {"tanks", TableJson(world.TankTable, TankJson)}};
}

std::string StateJsonText(const World& world, std::int32_t frames, const std::optional<RunFailure>& error) {
  std::string out;
  WriteStateJson(world, frames, error, [&out](std::string_view part) { out += part; });
  return out;
}

}  // namespace vorlent
