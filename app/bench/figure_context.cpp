/*
 * Gathers what a figure needs to be compared with another: the build, the tracer, the machine's
 * state, the date and a digest of the map. Facts that could not be had stay empty optionals and
 * come out as JSON nulls, so the set of keys is the same in every context.
 */
#include "app/bench/figure_context.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "ai/route_trace.h"
#include "commit_id.h"  // VORLENT_COMMIT, written on every build
#include "ground/utc_time.h"

namespace vorlent {

namespace {

using nlohmann::ordered_json;

template <typename T>
ordered_json OrNull(const std::optional<T>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

// The one governor all CPUs share, or the distinct ones in order.
std::optional<std::string> GovernorOf(const std::vector<std::string>& governors) {
  // Kept in order of first appearance, not sorted: powersave, performance, powersave gives
  // "powersave, performance".
  std::vector<std::string> distinct;
  for (const std::string& name : governors)
    if (std::find(distinct.begin(), distinct.end(), name) == distinct.end()) distinct.push_back(name);
  if (distinct.empty()) return std::nullopt;
  std::string joined = distinct[0];
  for (std::size_t i = 1; i < distinct.size(); ++i) joined += ", " + distinct[i];
  return joined;
}

// FNV-1a, 64 bits.
struct Fnv {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  void Add(std::uint8_t byte) { hash = (hash ^ byte) * 0x100000001b3ull; }
  // Feeds the low byte first, whatever the host's byte order. Bits above the lowest 16 are
  // dropped, so 65541 hashes like 5.
  void Add16(std::int32_t value) {
    Add(static_cast<std::uint8_t>(value & 0xff));
    Add(static_cast<std::uint8_t>((value >> 8) & 0xff));
  }
};

}  // namespace

FigureContext FigureContextOf(const MachineFacts& facts, std::optional<int> pinned_cpu, std::time_t now) {
  FigureContext context;
  context.version = VORLENT_VERSION;
  // May be null; the commit then stays unset and is written as null.
  const char* commit = VORLENT_COMMIT;
  if (commit != nullptr) context.commit = commit;
  context.build_type = VORLENT_BUILD_TYPE;
  // The tracer --tracer took; for "auto", the one it runs on this CPU.
  const std::string_view tracer = TracerInUse();
  context.tracer = std::string(tracer == "auto" ? AutoTracer() : tracer);
  context.cpu = facts.cpu_model;
  context.governor = GovernorOf(facts.governors);
  context.load = facts.load_average;
  context.pinned = pinned_cpu;
  context.date = IsoDateUtc(now);
  return context;
}

std::string BuildLines() {
  const char* commit = VORLENT_COMMIT;
  return std::string("commit ") + (commit != nullptr ? commit : "unknown") + "\nbuild type " + VORLENT_BUILD_TYPE +
         "\n";
}

ordered_json FigureContextJson(const FigureContext& c) {
  ordered_json json;
  json["version"] = c.version;
  json["commit"] = OrNull(c.commit);
  json["buildType"] = c.build_type;
  json["tracer"] = c.tracer;
  json["cpu"] = OrNull(c.cpu);
  json["governor"] = OrNull(c.governor);
  json["load"] = OrNull(c.load);
  json["pinned"] = OrNull(c.pinned);
  json["date"] = c.date;
  return json;
}

std::string IsoDateUtc(std::time_t time) {
  const std::tm utc = UtcTime(time);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Hashes the size, then the tiles column by column with coordinates from 1. The size goes in first
// so that a 2x3 and a 3x2 map with the same run of tiles differ. Changing this order would change
// the digests and break comparison with figures already saved.
std::string MapDigest(const World& world) {
  Fnv fnv;
  fnv.Add16(world.MapWidth);
  fnv.Add16(world.MapHeight);
  for (std::int32_t col = 1; col <= world.MapWidth; ++col) {
    for (std::int32_t row = 1; row <= world.MapHeight; ++row) {
      const std::uint8_t* tile = world.Map.Find(col, row);
      // A tile that is not found counts as 0, the same as a stored 0.
      fnv.Add(tile != nullptr ? *tile : 0);
    }
  }
  char text[16];
  // Folds the upper half of the hash into the lower by XOR: halves 1 and 3 give 00000002, with
  // zeros kept to eight digits.
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>((fnv.hash ^ (fnv.hash >> 32)) & 0xffffffffu));
  return text;
}

// The digest is of the tiles as they are at this call, so a wall broken earlier would change it.
ordered_json FigureMapJson(const World& world, const std::string& path) {
  return {{"width", world.MapWidth}, {"height", world.MapHeight}, {"path", path}, {"digest", MapDigest(world)}};
}

}  // namespace vorlent
