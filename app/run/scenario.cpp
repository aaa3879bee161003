#include "app/run/scenario.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/cli/json_read.h"
#include "app/run/scenario_fields.h"
#include "world/column_major.h"

namespace vorlent {

using nlohmann::json;

ScenarioRefused::ScenarioRefused(std::string member, const std::string& reason)
    : std::runtime_error(member.empty() ? reason : member + ": " + reason), member_(std::move(member)) {}

namespace {

[[noreturn]] void Refuse(const std::string& member, const std::string& reason) {
  throw ScenarioRefused(member, reason);
}

std::string Item(const std::string& path, std::size_t k) { return path + "[" + std::to_string(k) + "]"; }
std::string Member(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }

// An integer within lo..hi; a fraction, a string or a number beyond the
// range is refused with `what` as the reason.
std::int64_t IntIn(const json& v, const std::string& path, std::int64_t lo, std::int64_t hi, const char* what) {
  if (!v.is_number_integer()) Refuse(path, std::string("not an integer (expected ") + what + ")");
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    // JSON keeps every non-negative integer as unsigned, so the lower bound
    // (1 for a table index) must be tested here too.
    if (u > static_cast<std::uint64_t>(hi) || static_cast<std::int64_t>(u) < lo)
      Refuse(path, std::string("outside ") + what);
    return static_cast<std::int64_t>(u);
  }
  const auto s = v.get<std::int64_t>();
  if (s < lo || s > hi) Refuse(path, std::string("outside ") + what);
  return s;
}

i16 Int16(const json& v, const std::string& path) {
  return static_cast<i16>(IntIn(v, path, kInt16Min, kInt16Max, "the signed 16-bit range -32768..32767"));
}

i16 Bool(const json& v, const std::string& path) {
  if (!v.is_boolean()) Refuse(path, "not true or false");
  return Bool16(v.get<bool>());
}

const json& Array(const json& v, const std::string& path) {
  if (!v.is_array()) Refuse(path, "not an array");
  return v;
}

// A name from the scenario as it goes into a one-line message: bytes that
// are not printable ASCII (line breaks, UTF-8) and the backslash become \xNN,
// so that the message reads back unambiguously, and a long name is cut.
std::string Printable(const std::string& name) { return EchoedInput(name); }

// A typo in a member name would otherwise be ignored without a word.
template <class Known>
void OnlyKnownMembers(const json& v, const std::string& path, Known known) {
  if (!v.is_object()) Refuse(path, "not an object");
  // A plain name, not a structured binding: clang 14 cannot capture those.
  for (const auto& item : v.items()) {
    const std::string& name = item.key();
    if (!known(name)) Refuse(Member(path, Printable(name)), "unknown member");
  }
}

void OnlyMembers(const json& v, const std::string& path, std::initializer_list<const char*> names) {
  OnlyKnownMembers(v, path, [&](const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
  });
}

// The records of one table: each names its index (required, within the
// table, not repeated) and any of `fields`; `extra_name` is one more member
// that `extra` reads.
template <class T, int Lo, int Hi, std::size_t N, class Extra>
void ReadRecords(const json& list, const std::string& table_name, Table<T, Lo, Hi>& table,
                 const RecordField<T> (&fields)[N], const char* extra_name, Extra extra) {
  std::vector<bool> seen(static_cast<std::size_t>(Hi - Lo + 1), false);
  const std::string range = "the table's range " + std::to_string(Lo) + ".." + std::to_string(Hi);
  for (std::size_t k = 0; k < Array(list, table_name).size(); ++k) {
    const std::string path = Item(table_name, k);
    const json& v = list[k];
    OnlyKnownMembers(v, path, [&](const std::string& name) {
      if (name == kIndexMember || (extra_name != nullptr && name == extra_name)) return true;
      return std::any_of(std::begin(fields), std::end(fields), [&](const RecordField<T>& f) { return name == f.name; });
    });
    const std::string at = Member(path, kIndexMember);
    if (!v.contains(kIndexMember)) Refuse(at, "missing");
    const int index = static_cast<int>(IntIn(v[kIndexMember], at, Lo, Hi, range.c_str()));
    if (seen[static_cast<std::size_t>(index - Lo)]) Refuse(at, std::to_string(index) + " is given twice");
    seen[static_cast<std::size_t>(index - Lo)] = true;
    T& record = table(index);
    for (const RecordField<T>& f : fields) {
      if (!v.contains(f.name)) continue;
      const json& value = v[f.name];
      record.*f.field = f.boolean ? Bool(value, Member(path, f.name)) : Int16(value, Member(path, f.name));
    }
    if (extra_name != nullptr && v.contains(extra_name)) extra(record, v[extra_name], Member(path, extra_name));
  }
}

void ReadTimers(Tank& t, const json& v, const std::string& path) {
  const json& timers = Array(v, path);
  if (timers.size() != 3) Refuse(path, "needs exactly 3 values");
  for (int n = 1; n <= 3; ++n) t.Timers(n) = Int16(timers[n - 1], Item(path, n - 1));
}

template <class T>
void NoExtra(T&, const json&, const std::string&) {}

MapImage ReadTiles(const json& v) {
  OnlyMembers(v, "map", {kMapWidth, kMapHeight, kMapTiles});
  for (const char* name : {kMapWidth, kMapHeight, kMapTiles})
    if (!v.contains(name)) Refuse(Member("map", name), "missing");
  MapImage map;
  map.width = static_cast<i16>(IntIn(v[kMapWidth], "map.width", 0, kInt16Max, "0..32767"));
  map.height = static_cast<i16>(IntIn(v[kMapHeight], "map.height", 0, kInt16Max, "0..32767"));
  const json& rows = Array(v[kMapTiles], "map.tiles");
  if (rows.size() != static_cast<std::size_t>(map.height))
    Refuse("map.tiles", "has " + std::to_string(rows.size()) + " rows, height is " + std::to_string(map.height));
  const auto w = static_cast<std::size_t>(map.width);
  const auto h = static_cast<std::size_t>(map.height);
  // Every row's length is checked before the tiles take memory, so rows
  // that are short cannot make the declared size cost anything.
  for (std::size_t r = 0; r < h; ++r) {
    const std::string row_path = Item("map.tiles", r);
    const json& row = Array(rows[r], row_path);
    if (row.size() != w)
      Refuse(row_path, "has " + std::to_string(row.size()) + " tiles, width is " + std::to_string(map.width));
  }
  map.tiles.assign(w * h, 0);
  for (std::size_t r = 0; r < h; ++r) {
    const std::string row_path = Item("map.tiles", r);
    const json& row = rows[r];
    for (std::size_t c = 0; c < w; ++c)
      map.tiles[ColumnMajorIndex(c, r, h)] =
          static_cast<std::uint8_t>(IntIn(row[c], Item(row_path, c), 0, 255, "a tile 0..255"));
  }
  return map;
}

// Item k of "keys": {"frame", "down"}.
void ReadKey(const json& v, std::size_t k, Scenario& scenario) {
  const std::string path = Item("keys", k);
  OnlyMembers(v, path, {"frame", "down"});
  if (!v.contains("frame")) Refuse(Member(path, "frame"), "missing");
  const auto frame = static_cast<std::int32_t>(
      IntIn(v["frame"], Member(path, "frame"), 1, std::numeric_limits<std::int32_t>::max(), "frames 1..2147483647"));
  // Entries for the same frame add up.
  std::vector<std::int32_t>& held = scenario.keys[frame];
  if (v.contains("down")) {
    const std::string at = Member(path, "down");
    const json& down = Array(v["down"], at);
    for (std::size_t n = 0; n < down.size(); ++n) held.push_back(Int16(down[n], Item(at, n)));
  }
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
}

void ReadKeys(const json& list, Scenario& scenario) {
  for (std::size_t k = 0; k < Array(list, "keys").size(); ++k) ReadKey(list[k], k, scenario);
}

}  // namespace

Scenario ParseScenario(std::string_view json_text) {
  Scenario scenario;
  json root;
  try {
    // A recorded session is mostly keys, each read as it comes.
    root = ReadJson(json_text, {.refuse_repeated_members = true,
                                .streamed_member = "keys",
                                .on_item = [&](std::size_t k, const json& item) { ReadKey(item, k, scenario); }});
  } catch (const JsonRefused& e) {  // also a number too large for a double (1e9999)
    Refuse(e.member(), e.reason());
  }
  if (!root.is_object()) Refuse("", "not a JSON object");
  OnlyMembers(root, "", {"map", "frames", "ownerImmune", "tanks", "players", "bullets", "keys"});

  if (root.contains("map")) {
    const json& map = root["map"];
    if (map.is_string()) {
      const std::string path = map.get<std::string>();
      if (path.empty()) Refuse("map", "an empty file path");
      if (path.find('\0') != std::string::npos) Refuse("map", "a file path with a NUL byte");
      scenario.map = path;
    } else if (map.is_object()) {
      scenario.map = ReadTiles(map);
    } else {
      Refuse("map", "neither a file path nor an object");
    }
  }
  if (root.contains("frames"))
    scenario.frames = static_cast<std::int32_t>(
        IntIn(root["frames"], "frames", 0, std::numeric_limits<std::int32_t>::max(), "frame counts 0..2147483647"));
  if (root.contains("ownerImmune")) scenario.world.OwnerImmune = Bool(root["ownerImmune"], "ownerImmune");
  World& w = scenario.world;
  if (root.contains("tanks")) ReadRecords(root["tanks"], "tanks", w.TankTable, kTankFields, kTimersMember, ReadTimers);
  if (root.contains("players"))
    ReadRecords(root["players"], "players", w.PlayerTable, kPlayerFields, nullptr, NoExtra<PlayerSlot>);
  if (root.contains("bullets"))
    ReadRecords(root["bullets"], "bullets", w.BulletTable, kBulletFields, nullptr, NoExtra<Bullet>);
  if (root.contains("keys")) ReadKeys(root["keys"], scenario);
  return scenario;
}

}  // namespace vorlent
