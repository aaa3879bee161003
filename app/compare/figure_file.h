// The input of `ai_test compare`: files of `bench --json` or `sweep --json`
// lines, read into the steady per-second figures of each map.
//
// bench --json: {"second": n, "frames": f} lines, then the run's summary
// {"frames", "seconds", ..., "map": {"width", "height", "path", "digest"},
// "warmup", "context"}. "seconds" is the measured wall time: a run ended by
// its limit or by an interrupt holds from "seconds" - 2 to "seconds" figures.
// The figures after the "warmup" (1 for a summary without one: older builds
// printed the warm-up second too) belong to the run's map.
// sweep --json: one object per map with "map" (its path), "width", "height",
// "digest" and the per-second "figures": [f, ...], of which the first
// "warmup" (default 0) are left out. An object with an "error" is a map that
// failed and is skipped.
// bench --instructions and sweep --instructions: one object per map with
// "instructionsPerFrame" (a positive number), "frames", "map" (bench: an
// object as in its summary; sweep: the path, with "width", "height" and
// "digest" beside it), "context" and, where the phases were counted,
// "phases": {"keys": {"instructions": I}, ... "yield": {...}}.
// A map is named "NAME WxH DIGEST": the base name of its path, its size and
// the digest of its tiles, so that one map given by two paths is one map and
// two maps of one size are two; older files without a path or a digest name
// it by what they hold. Figures are frame counts of one second, whole
// numbers 0 .. 2^31 - 1 (what the bench's counter can hold); anything else
// is refused. Several runs of one map, in one file, pool their figures.
// Blank lines are skipped; anything else is refused with the file and line.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/frame_phases.h"

namespace vorlent {

// Where a map's figures were taken, as far as it moves the figures: the
// distinct CPU models, governors, build types, tracers and commits the runs
// name, and the range of their load averages.
struct RunContexts {
  std::vector<std::string> cpus;
  std::vector<std::string> governors;
  std::vector<std::string> build_types;
  std::vector<std::string> tracers;
  std::vector<std::string> commits;
  std::optional<double> load_low, load_high;
};

// `from`'s names and loads added to `into`'s.
void MergeContexts(RunContexts& into, const RunContexts& from);

struct MapFigures {
  std::string key;  // "NAME WxH DIGEST", or what an older file tells of the map
  std::vector<double> figures;
  RunContexts contexts;
  // From `bench --instructions` or `sweep --instructions`: the count, the
  // last one a file gives of the map.
  std::optional<double> instructions_per_frame;
  // The count's instructions per frame of each FramePhase, where it has them.
  std::optional<std::array<double, kFramePhaseCount>> phases_per_frame;
};

// A map of that key with nothing measured yet.
inline MapFigures NoFiguresOf(std::string key) {
  MapFigures map;
  map.key = std::move(key);
  return map;
}

struct FigureFile {
  std::vector<MapFigures> maps;                        // in the order each map first appears
  std::vector<std::string> notes;                      // "PATH:LINE: ..." for each skipped map
  std::unordered_map<std::string, std::size_t> index;  // key -> position in maps

  const MapFigures* Find(const std::string& key) const;
};

// The largest figure a bench can print: its frame counter is 32 bits.
inline constexpr std::int64_t kMaxFigure = 2147483647;
// No line of a figure file is longer: a sweep of a day per map writes
// about 700 KB in one line.
inline constexpr std::size_t kMaxFigureLineBytes = 16 * 1024 * 1024;

// Reads a figure file a line at a time; memory grows with the figures kept,
// not with the file.
class FigureReader {
 public:
  FigureReader(std::string path, FigureFile& out) : path_(std::move(path)), out_(out) {}

  // Line `number` (from 1), without its line break; false with error() set
  // when it is refused.
  bool Line(std::size_t number, const std::string& line);
  // After the last line: false when figures are left without their summary
  // or the file held nothing to compare.
  bool End();
  // The figures read from here on belong to the map `key` names, whatever
  // the lines say of their map (compare --run knows which map it benched);
  // empty: the lines name it, as in a file.
  void NameMapAs(std::string key) { map_key_ = std::move(key); }
  const std::string& error() const { return error_; }

 private:
  bool Refuse(const std::string& reason);
  bool Figure(const nlohmann::json& object);
  bool BenchSummary(const nlohmann::json& object, const nlohmann::json& map);
  bool SweepMap(const nlohmann::json& object, const std::string& map_path);
  bool Count(const nlohmann::json& object, const nlohmann::json& map);
  bool ReadContext(const nlohmann::json& object, RunContexts& contexts);
  bool MapKey(const nlohmann::json& holder, const std::string* path, std::string& key);
  void Add(const std::string& key, std::vector<double>::const_iterator first, std::vector<double>::const_iterator last,
           const RunContexts& contexts);

  std::string path_;
  FigureFile& out_;
  std::string error_;
  std::size_t number_ = 0;
  std::vector<double> pending_;  // bench figures waiting for their summary
  std::size_t pending_first_line_ = 0;
  bool saw_skipped_ = false;
  std::string map_key_;  // NameMapAs's
};

// "NAME WxH DIGEST" of a map: NAME the base name of `path` (the whole path
// when it has none) and left out without a path, DIGEST left out without
// one.
std::string FigureMapKey(const std::string* path, std::int64_t width, std::int64_t height, const std::string* digest);

// The maps of `text`, the content of the file `path`. False with "PATH:LINE:
// reason" (or "PATH: reason" for a file that holds no figures at all) in
// `error` for a malformed or empty file.
bool ParseFigureFile(const std::string& path, const std::string& text, FigureFile& out, std::string& error);

}  // namespace vorlent

namespace vorlent {

// A figure file too large for this is no figure file: a day of bench
// --json lines is 3 MB.
inline constexpr std::uint64_t kMaxFigureFileBytes = 64 * 1024 * 1024;

// The file at `path` through a FigureReader, a line at a time; the file must
// be a regular one of at most kMaxFigureFileBytes. "-" reads the standard
// input instead (a pipe from a sweep), under the same limits. False with the
// reason in `error` ("cannot read PATH: ..." or the reader's "PATH:LINE:
// ...").
bool ReadFigureFile(const std::string& path, FigureFile& out, std::string& error);

}  // namespace vorlent
