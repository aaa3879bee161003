/*
 * Turns lines of JSON into the figures of each map, keyed by name, size and digest. The caller
 * passes each line to FigureReader::Line, which picks a handler by the members it finds, and calls
 * End after the last one. Per-second bench figures wait in pending_ until their summary names the
 * map and the warm-up, while sweep objects and instruction counts are complete in themselves. The
 * handlers for these pass their results to Add, which pools them by key. The first refusal sets
 * error_ and returns false up the chain; maps added before it stay in the output.
 */
#include "app/compare/figure_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vorlent {

namespace {

using nlohmann::json;

// What older bench summaries, without a "warmup" member, left out.
constexpr std::size_t kBenchWarmupDefault = 1;
// A run's last figure comes at most a second before its end, plus a frame
// that outlasts the tick; "seconds" is rounded to a tenth.
constexpr double kSecondsAfterLastFigure = 2.0;
constexpr double kSecondsRounding = 0.05;
// Distinct CPU models or governors kept per map: enough to say they differ.
constexpr std::size_t kMaxContextNames = 8;

// Goes by how the number is written: 5 is whole, while 5.0 is parsed as floating point and gives
// nothing, as does a missing member.
std::optional<std::int64_t> WholeMember(const json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

std::optional<std::int64_t> CountMember(const json& object, const char* name) {
  const std::optional<std::int64_t> value = WholeMember(object, name);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

// A frame count the bench can have printed: a whole number 0 .. kMaxFigure.
std::optional<double> FigureOf(const json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  // Parsed whole numbers without a minus sign are stored unsigned. They are compared as such,
  // because one above the signed 64-bit range would turn negative when read as signed and be
  // judged by the wrong value.
  if (value.is_number_unsigned()) {
    const std::uint64_t count = value.get<std::uint64_t>();
    if (count > static_cast<std::uint64_t>(kMaxFigure)) return std::nullopt;
    return static_cast<double>(count);
  }
  const std::int64_t count = value.get<std::int64_t>();
  if (count < 0 || count > kMaxFigure) return std::nullopt;
  return static_cast<double>(count);
}

// One to sixteen hex digits of either case. The cast matters because isxdigit is undefined for a
// negative char, which a byte above 127 can be.
bool IsHexDigest(const std::string& text) {
  return !text.empty() && text.size() <= 16 &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Keeps names distinct and in order of first appearance; once eight are held, a further new name
// is dropped silently.
void AddName(std::vector<std::string>& names, const std::string& name) {
  if (names.size() < kMaxContextNames && std::find(names.begin(), names.end(), name) == names.end())
    names.push_back(name);
}

const std::string kFigureRule = "whole numbers of frames 0 .. " + std::to_string(kMaxFigure);

}  // namespace

// Names go through AddName, so its limit holds for the merged lists too. Loads widen the range:
// 0.4 to 0.9 merged with 1.2 to 1.2 gives 0.4 to 1.2, and a side without loads changes nothing.
void MergeContexts(RunContexts& into, const RunContexts& from) {
  for (const std::string& cpu : from.cpus) AddName(into.cpus, cpu);
  for (const std::string& governor : from.governors) AddName(into.governors, governor);
  for (const std::string& type : from.build_types) AddName(into.build_types, type);
  for (const std::string& tracer : from.tracers) AddName(into.tracers, tracer);
  for (const std::string& commit : from.commits) AddName(into.commits, commit);
  if (from.load_low) into.load_low = into.load_low ? std::min(*into.load_low, *from.load_low) : *from.load_low;
  if (from.load_high) into.load_high = into.load_high ? std::max(*into.load_high, *from.load_high) : *from.load_high;
}

// The pointer leads into the maps vector, so it may dangle once another map is added.
const MapFigures* FigureFile::Find(const std::string& key) const {
  const auto it = index.find(key);
  return it == index.end() ? nullptr : &maps[it->second];
}

// The order of the tests matters. A count also has a "map", either an object or a path, so it must
// be recognised before the summary and sweep tests, which go by the type of "map" alone.
bool FigureReader::Line(std::size_t number, const std::string& line) {
  number_ = number;
  // "\r" counts as blank, so an empty line of a file with CRLF line ends is skipped as well.
  if (line.find_first_not_of(" \t\r") == std::string::npos) return true;
  const json object = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (object.is_discarded()) return Refuse("not JSON");
  if (!object.is_object()) return Refuse("not a JSON object");
  if (object.contains("second")) return Figure(object);
  const auto map = object.find("map");
  if (object.contains("instructionsPerFrame") && map != object.end()) return Count(object, *map);
  if (map != object.end() && map->is_object()) return BenchSummary(object, *map);
  if (map != object.end() && map->is_string()) return SweepMap(object, map->get<std::string>());
  return Refuse("neither a bench figure, a bench summary nor a sweep object");
}

bool FigureReader::End() {
  if (!pending_.empty()) {
    // Points the error at the first figure left over instead of the last line read.
    number_ = pending_first_line_;
    return Refuse("the figures from here on have no summary line after them (a run cut short?)");
  }
  // A file in which every map failed in the sweep has no maps but does have notes, and is
  // accepted.
  if (out_.maps.empty() && !saw_skipped_) {
    error_ = path_ + ": holds no bench --json or sweep --json output";
    return false;
  }
  return true;
}

// Returns false always, so that a handler can set the error and leave in one statement.
bool FigureReader::Refuse(const std::string& reason) {
  error_ = path_ + ":" + std::to_string(number_) + ": " + reason;
  return false;
}

bool FigureReader::Figure(const json& object) {
  const std::optional<std::int64_t> second = WholeMember(object, "second");
  // The count of waiting figures gives the number expected: with two pending, the next "second"
  // must be 3. A summary empties pending_, so the next run starts at 1 again.
  if (!second || *second != static_cast<std::int64_t>(pending_.size()) + 1) {
    return Refuse("\"second\" must count the run's seconds 1, 2, 3, ... (expected " +
                  std::to_string(pending_.size() + 1) + ")");
  }
  const auto frames = object.find("frames");
  const std::optional<double> figure = frames == object.end() ? std::nullopt : FigureOf(*frames);
  if (!figure) return Refuse("\"frames\" must be a whole number of frames, 0 .. " + std::to_string(kMaxFigure));
  if (pending_.empty()) pending_first_line_ = number_;
  pending_.push_back(*figure);
  return true;
}

// For example "maps/death.map", 26, 26 and "9f" give "death.map 26x26 9f". A path that ends in a
// slash has no base name and is used whole.
std::string FigureMapKey(const std::string* path, std::int64_t width, std::int64_t height, const std::string* digest) {
  std::string key = std::to_string(width) + "x" + std::to_string(height);
  if (path != nullptr) {
    const std::string name = std::filesystem::path(*path).filename().string();
    key = (name.empty() ? *path : name) + " " + key;
  }
  if (digest != nullptr) key += " " + *digest;
  return key;
}

// An absent or null digest is left out of the key, but one that is not hex text fails the call. On
// failure `key` is not touched.
bool FigureReader::MapKey(const json& holder, const std::string* path, std::string& key) {
  const std::optional<std::int64_t> width = WholeMember(holder, "width"), height = WholeMember(holder, "height");
  if (!width || !height) return false;
  const auto digest = holder.find("digest");
  std::string digest_text;
  if (digest != holder.end() && !digest->is_null()) {
    if (!digest->is_string() || !IsHexDigest(digest->get<std::string>())) return false;
    digest_text = digest->get<std::string>();
  }
  key = FigureMapKey(path, *width, *height, digest_text.empty() ? nullptr : &digest_text);
  return true;
}

// A missing or null context is fine and adds nothing. On false, `contexts` may be partly filled,
// which is why the handlers pass a local one and drop it when they refuse.
bool FigureReader::ReadContext(const json& object, RunContexts& contexts) {
  const auto context = object.find("context");
  if (context == object.end() || context->is_null()) return true;
  if (!context->is_object()) return false;
  for (const char* name : {"cpu", "governor"}) {
    const auto member = context->find(name);
    if (member == context->end() || member->is_null()) continue;
    if (!member->is_string()) return false;
    // The first letter tells the two names of this loop apart; a third name would need a choice of
    // its own.
    AddName(name[0] == 'c' ? contexts.cpus : contexts.governors, member->get<std::string>());
  }
  // What names the build: told by newer files only, and never refused (a
  // figure is no less a figure for an odd note of its build).
  const std::pair<const char*, std::vector<std::string>*> builds[] = {
      {"buildType", &contexts.build_types}, {"tracer", &contexts.tracers}, {"commit", &contexts.commits}};
  for (const auto& [name, names] : builds) {
    const auto member = context->find(name);
    if (member != context->end() && member->is_string()) AddName(*names, member->get<std::string>());
  }
  const auto load = context->find("load");
  if (load != context->end() && !load->is_null()) {
    if (!load->is_number() || !std::isfinite(load->get<double>()) || load->get<double>() < 0) return false;
    // One run has one load, so the range starts as a single point and widens in MergeContexts.
    contexts.load_low = contexts.load_high = load->get<double>();
  }
  return true;
}

bool FigureReader::BenchSummary(const json& object, const json& map) {
  // A name set by NameMapAs wins, and the size and digest in the line are then not checked at all.
  std::string key = map_key_;
  const auto path = map.find("path");
  const std::string path_text = path != map.end() && path->is_string() ? path->get<std::string>() : "";
  if (key.empty() && !MapKey(map, path_text.empty() ? nullptr : &path_text, key)) {
    return Refuse("the summary's \"map\" needs whole \"width\" and \"height\" (and a hex \"digest\" if any)");
  }
  const auto seconds_member = object.find("seconds");
  // A missing or non-numeric "seconds" becomes -1, which the range test below refuses.
  const double seconds =
      seconds_member != object.end() && seconds_member->is_number() ? seconds_member->get<double>() : -1.0;
  const double figures = static_cast<double>(pending_.size());
  // With 10 figures, printed times from 10.0 to 12.0 pass; 9.9 is too short to hold them and 12.1
  // means that figures are missing.
  if (!std::isfinite(seconds) || seconds < 0 || figures > seconds + kSecondsRounding ||
      seconds > figures + kSecondsAfterLastFigure + kSecondsRounding) {
    return Refuse("the summary's \"seconds\" must be the run's wall time, which the " +
                  std::to_string(pending_.size()) + " figure lines before it fill (a second each)");
  }
  // The minimum keeps a run without any figures valid: its warm-up is 0, so the start of the range
  // passed to Add cannot lie past its end.
  std::size_t warmup = std::min(kBenchWarmupDefault, pending_.size());
  if (object.contains("warmup")) {
    const std::optional<std::int64_t> given = CountMember(object, "warmup");
    if (!given || *given > static_cast<std::int64_t>(pending_.size())) {
      return Refuse("\"warmup\" must be 0 .. the figure lines before it");
    }
    warmup = static_cast<std::size_t>(*given);
  }
  RunContexts contexts;
  if (!ReadContext(object, contexts)) {
    return Refuse(
        "the summary's \"context\" must be an object with text \"cpu\" and \"governor\" and a "
        "\"load\" of 0 or more");
  }
  // Reached after every check has passed, so a refused summary adds nothing. With 10 figures and a
  // warm-up of 1, the last 9 are added. Clearing pending_ comes afterwards, since the iterators
  // point into it.
  Add(key, pending_.begin() + static_cast<std::ptrdiff_t>(warmup), pending_.end(), contexts);
  pending_.clear();
  return true;
}

bool FigureReader::Count(const json& object, const json& map) {
  if (!pending_.empty()) return Refuse("an instruction count among bench figures that have no summary yet");
  std::string key = map_key_;
  std::string path;
  if (map.is_string()) path = map.get<std::string>();
  if (map.is_object() && map.contains("path") && map.at("path").is_string()) path = map.at("path").get<std::string>();
  // Size and digest stand inside "map" when it is an object, and beside it when it is a path.
  const json& holder = map.is_object() ? map : object;
  if (key.empty() && !MapKey(holder, path.empty() ? nullptr : &path, key)) {
    return Refuse("the count's map needs whole \"width\" and \"height\" (and a hex \"digest\" if any)");
  }
  const json& count = object.at("instructionsPerFrame");
  if (!count.is_number() || !std::isfinite(count.get<double>()) || count.get<double>() <= 0)
    return Refuse("\"instructionsPerFrame\" must be a number above 0");
  RunContexts contexts;
  if (!ReadContext(object, contexts)) {
    return Refuse(
        "the count's \"context\" must be an object with text \"cpu\" and \"governor\" and a \"load\" of 0 or more");
  }
  // A count does not move with the machine's load.
  contexts.load_low.reset();
  contexts.load_high.reset();
  std::optional<std::array<double, kFramePhaseCount>> phases;
  const auto phase_object = object.find("phases");
  if (phase_object != object.end() && !phase_object->is_null()) {
    phases.emplace();
    // Stops at the first phase that is missing or malformed, because the reset ends the loop. One
    // bad phase thus refuses the whole count, while absent or null "phases" leave it valid without
    // them.
    for (int i = 0; i < kFramePhaseCount && phases; ++i) {
      const auto phase = phase_object->is_object() ? phase_object->find(kFramePhaseNames[i]) : phase_object->end();
      const json* figure = phase != phase_object->end() && phase->is_object() && phase->contains("instructions")
                               ? &phase->at("instructions")
                               : nullptr;
      if (figure == nullptr || !figure->is_number() || !std::isfinite(figure->get<double>()) ||
          figure->get<double>() < 0)
        phases.reset();
      else
        (*phases)[i] = figure->get<double>();
    }
    if (!phases) {
      return Refuse(
          "the count's \"phases\" must name \"keys\", \"upkeep\", \"bullets\", \"routes\" and \"yield\", each with "
          "\"instructions\" of 0 or more");
    }
  }
  // The empty range adds no figures; the call is there to create the map if it is new and to merge
  // the contexts. The lookup after it relies on that entry.
  Add(key, pending_.end(), pending_.end(), contexts);
  MapFigures& figures = out_.maps[out_.index.at(key)];
  figures.instructions_per_frame = count.get<double>();
  // Assigned even when empty, so that a later count without phases does not keep those of an
  // earlier one.
  figures.phases_per_frame = phases;
  return true;
}

bool FigureReader::SweepMap(const json& object, const std::string& map_path) {
  if (!pending_.empty()) return Refuse("a sweep object among bench figures that have no summary yet");
  const auto error = object.find("error");
  // Comes before the checks of size and figures, so a failed map needs neither. It leaves a note
  // but no entry in maps.
  if (error != object.end() && !error->is_null()) {
    out_.notes.push_back(path_ + ":" + std::to_string(number_) + ": map " + map_path + " failed in the sweep");
    saw_skipped_ = true;
    return true;
  }
  std::string key = map_key_;
  if (key.empty() && !MapKey(object, &map_path, key)) {
    return Refuse("the sweep object needs whole \"width\" and \"height\" (and a hex \"digest\" if any)");
  }
  const auto figures = object.find("figures");
  if (figures == object.end() || !figures->is_array()) {
    return Refuse("the sweep object has no \"figures\": [...] (compare needs the per-second figures)");
  }
  // Gathered in full before Add, so that a bad figure halfway through leaves the map's pool as it
  // was.
  std::vector<double> values;
  values.reserve(figures->size());
  for (const json& figure : *figures) {
    const std::optional<double> value = FigureOf(figure);
    if (!value) return Refuse("\"figures\" must hold " + kFigureRule);
    values.push_back(*value);
  }
  // Without the member nothing is dropped, unlike in a bench summary, where one figure is.
  std::size_t warmup = 0;
  if (object.contains("warmup")) {
    const std::optional<std::int64_t> given = CountMember(object, "warmup");
    if (!given || *given > static_cast<std::int64_t>(values.size())) {
      return Refuse("\"warmup\" must be 0 .. the number of figures");
    }
    warmup = static_cast<std::size_t>(*given);
  }
  RunContexts contexts;
  if (!ReadContext(object, contexts)) {
    return Refuse(
        "the sweep object's \"context\" must be an object with text \"cpu\" and \"governor\" and a "
        "\"load\" of 0 or more");
  }
  Add(key, values.begin() + static_cast<std::ptrdiff_t>(warmup), values.end(), contexts);
  return true;
}

void FigureReader::Add(const std::string& key, std::vector<double>::const_iterator first,
                       std::vector<double>::const_iterator last, const RunContexts& contexts) {
  // The current size of maps is the position a new entry will take, so the push must follow at
  // once to keep index and maps in step. For a known key try_emplace changes nothing and gives the
  // old position.
  const auto [it, added] = out_.index.try_emplace(key, out_.maps.size());
  if (added) out_.maps.push_back(NoFiguresOf(key));
  MapFigures& map = out_.maps[it->second];
  map.figures.insert(map.figures.end(), first, last);
  MergeContexts(map.contexts, contexts);
}

// Empties `out` first, so nothing of an earlier file is mixed in. Blank lines are counted too,
// which keeps the numbers in errors true to the file.
bool ParseFigureFile(const std::string& path, const std::string& text, FigureFile& out, std::string& error) {
  out = {};
  FigureReader reader(path, out);
  std::istringstream lines(text);
  std::size_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!reader.Line(++number, line)) {
      error = reader.error();
      return false;
    }
  }
  if (!reader.End()) {
    error = reader.error();
    return false;
  }
  return true;
}

}  // namespace vorlent
