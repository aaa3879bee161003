/*
 * Turns the JSON text of a scenario into a Scenario, or throws ScenarioRefused with the path of
 * the member at fault, such as tanks[2].x. ParseScenario checks the root and hands each section to
 * its reader, which refuses unknown members, finds the table record by its index and copies the
 * fields present through range-checked helpers. The readers write straight into the Scenario being
 * built; a refusal throws it away, so a caller gets a complete one or none. Sections are read in a
 * fixed order, and the first fault met is the one reported.
 */
#include "app/scenario.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

namespace vorlent {

using nlohmann::json;

// The base class is initialised before member_, so `member` still holds its text when the message
// is built and is moved from only afterwards.
ScenarioRefused::ScenarioRefused(std::string member, const std::string& reason)
    : std::runtime_error(member.empty() ? reason : member + ": " + reason), member_(std::move(member)) {}

namespace {

// Never returns, so the code after a failed check may rely on the check having held.
[[noreturn]] void Refuse(const std::string& member, const std::string& reason) { throw ScenarioRefused(member, reason); }

// The position counts from 0: Item("tanks", 2) gives "tanks[2]".
std::string Item(const std::string& path, std::size_t k) { return path + "[" + std::to_string(k) + "]"; }
// At the root the path is empty and the name stands alone, without a leading dot.
std::string Member(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }

// An integer within lo..hi; a fraction, a string or a number beyond the
// range is refused with `what` as the reason.
std::int64_t IntIn(const json& v, const std::string& path, std::int64_t lo, std::int64_t hi, const char* what) {
  // True for signed and unsigned integers alike; 3.0 is stored as a float and is refused even
  // though its value is whole.
  if (!v.is_number_integer()) Refuse(path, std::string("not an integer (expected ") + what + ")");
  // Read as unsigned first: a value above the signed 64-bit maximum would turn negative if fetched
  // as signed. The comparison with hi comes before the cast for the same reason, and hi itself
  // must not be negative.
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
  // The numbers 0 and 1 are refused as well; only JSON's own true and false pass.
  if (!v.is_boolean()) Refuse(path, "not true or false");
  return Bool16(v.get<bool>());
}

// Hands back the same reference, not a copy, so the check can wrap an expression; the result lives
// as long as v does.
const json& Array(const json& v, const std::string& path) {
  if (!v.is_array()) Refuse(path, "not an array");
  return v;
}

// A name from the scenario as it goes into a one-line message: bytes that
// are not printable ASCII (line breaks, UTF-8) become \xNN.
std::string Printable(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : name) {
    // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and index
    // outside kHex. As unsigned it gives 12 and 3, so \xC3.
    const auto b = static_cast<unsigned char>(ch);
    // The backslash is escaped too, as \x5C, so a name that contains the text \x0A cannot be
    // confused with an escaped line break.
    if (b >= 0x20 && b < 0x7F && ch != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

// A typo in a member name would otherwise be ignored without a word.
void OnlyMembers(const json& v, const std::string& path, std::initializer_list<const char*> known) {
  // The readers call this before they look up members, so from there on v is known to be an
  // object.
  if (!v.is_object()) Refuse(path, "not an object");
  // A plain name, not a structured binding: clang 14 cannot capture those.
  for (const auto& item : v.items()) {
    const std::string& name = item.key();
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return name == k; }))
      Refuse(Member(path, Printable(name)), "unknown member");
  }
}

// The table index of a record: required, within the table, not repeated.
template <class T, int Lo, int Hi>
T& Record(Table<T, Lo, Hi>& table, std::vector<bool>& seen, const json& v, const std::string& path) {
  // `seen` belongs to one list and needs a flag for each index Lo..Hi; flag 0 stands for index Lo.
  // The order of records in the list is free, since the index alone picks the table entry.
  const std::string at = Member(path, "index");
  if (!v.contains("index")) Refuse(at, "missing");
  const std::string range = "the table's range " + std::to_string(Lo) + ".." + std::to_string(Hi);
  const int index = static_cast<int>(IntIn(v["index"], at, Lo, Hi, range.c_str()));
  if (seen[static_cast<std::size_t>(index - Lo)]) Refuse(at, std::to_string(index) + " is given twice");
  seen[static_cast<std::size_t>(index - Lo)] = true;
  return table(index);
}

// Sets field `name` from v when present: missing fields stay 0 / false.
void Field16(const json& v, const std::string& path, const char* name, i16& field) {
  // A member given as null counts as present and is refused, not treated as missing.
  if (v.contains(name)) field = Int16(v[name], Member(path, name));
}
void FieldBool(const json& v, const std::string& path, const char* name, i16& field) {
  if (v.contains(name)) field = Bool(v[name], Member(path, name));
}

void ReadTanks(const json& list, World& world) {
  std::vector<bool> seen(kTanks, false);
  // Array runs in the loop condition, so a value that is not an array is refused before list[k] is
  // touched; an empty array changes nothing.
  for (std::size_t k = 0; k < Array(list, "tanks").size(); ++k) {
    // The path uses the position in the list, which may differ from the record's table index.
    const std::string path = Item("tanks", k);
    const json& v = list[k];
    OnlyMembers(v, path,
                {"index", "x", "y", "timers", "direction", "frags", "team", "alive", "reload1", "reload2",
                 "respawnTimer", "spawnX", "spawnY", "stepPhase"});
    Tank& t = Record(world.TankTable, seen, v, path);
    Field16(v, path, "x", t.X);
    Field16(v, path, "y", t.Y);
    if (v.contains("timers")) {
      const std::string at = Member(path, "timers");
      const json& timers = Array(v["timers"], at);
      // The timers are given all together or not at all. Timers counts from 1 and JSON from 0, so
      // Timers(3) comes from timers[2].
      if (timers.size() != 3) Refuse(at, "needs exactly 3 values");
      for (int n = 1; n <= 3; ++n) t.Timers(n) = Int16(timers[n - 1], Item(at, n - 1));
    }
    Field16(v, path, "direction", t.Direction);
    Field16(v, path, "frags", t.Frags);
    Field16(v, path, "team", t.Team);
    FieldBool(v, path, "alive", t.Alive);
    Field16(v, path, "reload1", t.Reload1);
    Field16(v, path, "reload2", t.Reload2);
    Field16(v, path, "respawnTimer", t.RespawnTimer);
    Field16(v, path, "spawnX", t.SpawnX);
    Field16(v, path, "spawnY", t.SpawnY);
    Field16(v, path, "stepPhase", t.StepPhase);
  }
}

void ReadPlayers(const json& list, World& world) {
  // Sized by kTanks, like the tanks' own flags, but separate from them: index 1 may appear once in
  // each list.
  std::vector<bool> seen(kTanks, false);
  for (std::size_t k = 0; k < Array(list, "players").size(); ++k) {
    const std::string path = Item("players", k);
    const json& v = list[k];
    OnlyMembers(v, path, {"index", "active", "keyUp", "keyDown", "keyLeft", "keyRight", "heldKey", "keyFire"});
    PlayerSlot& p = Record(world.PlayerTable, seen, v, path);
    FieldBool(v, path, "active", p.Active);
    Field16(v, path, "keyUp", p.KeyUp);
    Field16(v, path, "keyDown", p.KeyDown);
    Field16(v, path, "keyLeft", p.KeyLeft);
    Field16(v, path, "keyRight", p.KeyRight);
    Field16(v, path, "heldKey", p.HeldKey);
    Field16(v, path, "keyFire", p.KeyFire);
  }
}

void ReadBullets(const json& list, World& world) {
  std::vector<bool> seen(kBullets, false);
  for (std::size_t k = 0; k < Array(list, "bullets").size(); ++k) {
    const std::string path = Item("bullets", k);
    const json& v = list[k];
    OnlyMembers(v, path, {"index", "active", "x", "y", "direction", "owner", "weapon"});
    // Picks the record before any field is read, so a repeated index is refused before it can
    // overwrite the earlier bullet.
    Bullet& b = Record(world.BulletTable, seen, v, path);
    FieldBool(v, path, "active", b.Active);
    Field16(v, path, "x", b.X);
    Field16(v, path, "y", b.Y);
    Field16(v, path, "direction", b.Direction);
    Field16(v, path, "owner", b.Owner);
    Field16(v, path, "weapon", b.Weapon);
  }
}

MapImage ReadTiles(const json& v) {
  OnlyMembers(v, "map", {"width", "height", "tiles"});
  for (const char* name : {"width", "height", "tiles"})
    if (!v.contains(name)) Refuse(Member("map", name), "missing");
  MapImage map;
  map.width = static_cast<i16>(IntIn(v["width"], "map.width", 0, kInt16Max, "0..32767"));
  map.height = static_cast<i16>(IntIn(v["height"], "map.height", 0, kInt16Max, "0..32767"));
  const json& rows = Array(v["tiles"], "map.tiles");
  // The row count is compared before the tiles are allocated; each row's length is compared as the
  // row is reached.
  if (rows.size() != static_cast<std::size_t>(map.height))
    Refuse("map.tiles", "has " + std::to_string(rows.size()) + " rows, height is " + std::to_string(map.height));
  const auto w = static_cast<std::size_t>(map.width);
  const auto h = static_cast<std::size_t>(map.height);
  map.tiles.assign(w * h, 0);
  for (std::size_t r = 0; r < h; ++r) {
    const std::string row_path = Item("map.tiles", r);
    const json& row = Array(rows[r], row_path);
    if (row.size() != w)
      Refuse(row_path, "has " + std::to_string(row.size()) + " tiles, width is " + std::to_string(map.width));
    // Rows in the JSON become columns in memory: the tile of column c and row r goes to c * h + r.
    // In a map 3 wide and 2 high, column 2 of row 1 lands at 2 * 2 + 1 = 5, the last place.
    for (std::size_t c = 0; c < w; ++c)
      map.tiles[c * h + r] = static_cast<std::uint8_t>(IntIn(row[c], Item(row_path, c), 0, 255, "a tile 0..255"));
  }
  return map;
}

void ReadKeys(const json& list, Scenario& scenario) {
  for (std::size_t k = 0; k < Array(list, "keys").size(); ++k) {
    const std::string path = Item("keys", k);
    const json& v = list[k];
    OnlyMembers(v, path, {"frame", "down"});
    if (!v.contains("frame")) Refuse(Member(path, "frame"), "missing");
    const auto frame = static_cast<std::int32_t>(
        IntIn(v["frame"], Member(path, "frame"), 1, std::numeric_limits<std::int32_t>::max(), "frames 1..2147483647"));
    // Entries for the same frame add up.
    std::vector<std::int32_t>& held = scenario.keys[frame];
    // An entry without "down" adds no keys to its frame.
    if (v.contains("down")) {
      const std::string at = Member(path, "down");
      const json& down = Array(v["down"], at);
      for (std::size_t n = 0; n < down.size(); ++n) held.push_back(Int16(down[n], Item(at, n)));
    }
    // std::unique drops only neighbouring repeats, so the sort must come first: 38, 37, 38 becomes
    // 37, 38, 38 and then 37, 38. Repeats across entries for the same frame go the same way.
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
  }
}

}  // namespace

Scenario ParseScenario(std::string_view json_text) {
  json root;
  try {
    root = json::parse(json_text);
  } catch (const json::exception& e) {  // a syntax error, or a number too large for a double (1e9999)
    // The empty member leaves the message without a path, as the fault lies in the text as a
    // whole.
    Refuse("", std::string("not valid JSON: ") + e.what());
  }
  if (!root.is_object()) Refuse("", "not a JSON object");
  OnlyMembers(root, "", {"map", "frames", "ownerImmune", "tanks", "players", "bullets", "keys"});

  Scenario scenario;
  if (root.contains("map")) {
    const json& map = root["map"];
    // A string is stored as a path and not opened here; an object carries the tiles themselves.
    if (map.is_string()) {
      scenario.map = map.get<std::string>();
    } else if (map.is_object()) {
      scenario.map = ReadTiles(map);
    } else {
      Refuse("map", "neither a file path nor an object");
    }
  }
  // Zero frames are accepted here, while the frames under "keys" start at 1.
  if (root.contains("frames"))
    scenario.frames = static_cast<std::int32_t>(
        IntIn(root["frames"], "frames", 0, std::numeric_limits<std::int32_t>::max(), "frame counts 0..2147483647"));
  if (root.contains("ownerImmune")) scenario.world.OwnerImmune = Bool(root["ownerImmune"], "ownerImmune");
  if (root.contains("tanks")) ReadTanks(root["tanks"], scenario.world);
  if (root.contains("players")) ReadPlayers(root["players"], scenario.world);
  if (root.contains("bullets")) ReadBullets(root["bullets"], scenario.world);
  if (root.contains("keys")) ReadKeys(root["keys"], scenario);
  return scenario;
}

}  // namespace vorlent
