#include "app/compare/figure_file.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace vorlent {

namespace {

using nlohmann::json;

// What older bench summaries, without a "warmup" member, left out.
constexpr std::size_t kBenchWarmupDefault = 1;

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

std::string SizeKey(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

class Reader {
 public:
  Reader(const std::string& path, FigureFile& out) : path_(path), out_(out) {}

  // One line, numbered from 1; false with `error_` set when it is refused.
  bool Line(std::size_t number, const std::string& line) {
    number_ = number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) return true;
    const json object = json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (object.is_discarded()) return Refuse("not JSON");
    if (!object.is_object()) return Refuse("not a JSON object");
    if (object.contains("second")) return Figure(object);
    const auto map = object.find("map");
    if (map != object.end() && map->is_object()) return BenchSummary(object, *map);
    if (map != object.end() && map->is_string()) return SweepMap(object, map->get<std::string>());
    return Refuse("neither a bench figure, a bench summary nor a sweep object");
  }

  // After the last line: false when figures are left without their summary.
  bool End() {
    if (!pending_.empty()) {
      number_ = pending_first_line_;
      return Refuse("the figures from here on have no summary line after them (a run cut short?)");
    }
    if (out_.maps.empty() && !saw_skipped_) {
      error_ = path_ + ": holds no bench --json or sweep --json output";
      return false;
    }
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool Refuse(const std::string& reason) {
    error_ = path_ + ":" + std::to_string(number_) + ": " + reason;
    return false;
  }

  bool Figure(const json& object) {
    const std::optional<std::int64_t> second = WholeMember(object, "second");
    if (!second || *second != static_cast<std::int64_t>(pending_.size()) + 1) {
      return Refuse("\"second\" must count the run's seconds 1, 2, 3, ... (expected " +
                    std::to_string(pending_.size() + 1) + ")");
    }
    const std::optional<std::int64_t> frames = CountMember(object, "frames");
    if (!frames) return Refuse("\"frames\" must be a whole number of frames, 0 or more");
    if (pending_.empty()) pending_first_line_ = number_;
    pending_.push_back(static_cast<double>(*frames));
    return true;
  }

  bool BenchSummary(const json& object, const json& map) {
    const std::optional<std::int64_t> width = WholeMember(map, "width"), height = WholeMember(map, "height");
    if (!width || !height) return Refuse("the summary's \"map\" needs whole \"width\" and \"height\"");
    const std::optional<std::int64_t> seconds = CountMember(object, "seconds");
    if (!seconds || *seconds != static_cast<std::int64_t>(pending_.size())) {
      return Refuse("the summary's \"seconds\" must be the " + std::to_string(pending_.size()) +
                    " figure lines before it");
    }
    std::size_t warmup = std::min(kBenchWarmupDefault, pending_.size());
    if (object.contains("warmup")) {
      const std::optional<std::int64_t> given = CountMember(object, "warmup");
      if (!given || *given > *seconds) return Refuse("\"warmup\" must be 0 .. \"seconds\"");
      warmup = static_cast<std::size_t>(*given);
    }
    std::string key = SizeKey(*width, *height);
    const auto path = map.find("path");
    if (path != map.end() && path->is_string()) key = path->get<std::string>() + " " + key;
    Add(key, std::vector<double>(pending_.begin() + static_cast<std::ptrdiff_t>(warmup), pending_.end()));
    pending_.clear();
    return true;
  }

  bool SweepMap(const json& object, const std::string& map_path) {
    if (!pending_.empty()) return Refuse("a sweep object among bench figures that have no summary yet");
    const auto error = object.find("error");
    if (error != object.end() && !error->is_null()) {
      out_.notes.push_back(path_ + ":" + std::to_string(number_) + ": map " + map_path + " failed in the sweep");
      saw_skipped_ = true;
      return true;
    }
    const std::optional<std::int64_t> width = WholeMember(object, "width"), height = WholeMember(object, "height");
    if (!width || !height) return Refuse("the sweep object needs whole \"width\" and \"height\"");
    const auto figures = object.find("figures");
    if (figures == object.end() || !figures->is_array()) {
      return Refuse("the sweep object has no \"figures\": [...] (compare needs the per-second figures)");
    }
    std::vector<double> values;
    for (const json& figure : *figures) {
      if (!figure.is_number() || !std::isfinite(figure.get<double>()) || figure.get<double>() < 0) {
        return Refuse("\"figures\" must hold numbers of frames, 0 or more");
      }
      values.push_back(figure.get<double>());
    }
    std::size_t warmup = 0;
    if (object.contains("warmup")) {
      const std::optional<std::int64_t> given = CountMember(object, "warmup");
      if (!given || *given > static_cast<std::int64_t>(values.size())) {
        return Refuse("\"warmup\" must be 0 .. the number of figures");
      }
      warmup = static_cast<std::size_t>(*given);
    }
    values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(warmup));
    Add(map_path + " " + SizeKey(*width, *height), std::move(values));
    return true;
  }

  void Add(const std::string& key, std::vector<double> figures) {
    for (MapFigures& map : out_.maps) {
      if (map.key != key) continue;
      map.figures.insert(map.figures.end(), figures.begin(), figures.end());
      return;
    }
    out_.maps.push_back({key, std::move(figures)});
  }

  const std::string& path_;
  FigureFile& out_;
  std::string error_;
  std::size_t number_ = 0;
  std::vector<double> pending_;  // bench figures waiting for their summary
  std::size_t pending_first_line_ = 0;
  bool saw_skipped_ = false;
};

}  // namespace

bool ParseFigureFile(const std::string& path, const std::string& text, FigureFile& out, std::string& error) {
  out = {};
  Reader reader(path, out);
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
