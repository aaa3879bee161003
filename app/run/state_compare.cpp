#include "app/run/state_compare.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "app/cli/json_read.h"

namespace vorlent {

using nlohmann::json;

namespace {

constexpr std::size_t kLongestValue = 40;

// A list of values: an array, a row of bytes kept as a binary value, or a
// grid of such rows kept as one (its subtype the row length).
bool IsList(const json& v) { return v.is_array() || v.is_binary(); }
bool IsGrid(const json& v) { return v.is_binary() && v.get_binary().has_subtype(); }
std::size_t RowBytes(const json& v) { return static_cast<std::size_t>(v.get_binary().subtype()); }
std::size_t ListSize(const json& v) {
  if (IsGrid(v)) return v.get_binary().size() / RowBytes(v);
  return v.is_binary() ? v.get_binary().size() : v.size();
}

// Item k of a list; a byte or a grid's row is made in `made`.
const json& Element(const json& list, std::size_t k, json& made) {
  if (list.is_array()) return list[k];
  const auto& bytes = list.get_binary();
  if (!IsGrid(list)) return made = json(bytes[k]);
  const auto row = bytes.begin() + static_cast<std::ptrdiff_t>(k * RowBytes(list));
  return made = json::binary(std::vector<std::uint8_t>(row, row + static_cast<std::ptrdiff_t>(RowBytes(list))));
}

// Compact JSON of `v` into `out`, stopping once `out` is longer than
// `budget`: a long grid costs no more than a short one to show.
void AppendShort(const json& v, std::string& out, std::size_t budget) {
  if (out.size() > budget) return;
  if (IsList(v)) {
    out += '[';
    json made;
    for (std::size_t k = 0; k < ListSize(v) && out.size() <= budget; ++k) {
      if (k != 0) out += ',';
      AppendShort(Element(v, k, made), out, budget);
    }
    out += ']';
  } else if (v.is_object()) {
    out += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end() && out.size() <= budget; ++it) {
      if (!first) out += ',';
      first = false;
      out += json(it.key()).dump();
      out += ':';
      AppendShort(it.value(), out, budget);
    }
    out += '}';
  } else if (v.is_string() && v.get_ref<const std::string&>().size() > budget) {
    out += json(v.get_ref<const std::string&>().substr(0, budget)).dump(-1, ' ', false, json::error_handler_t::replace);
  } else {
    out += v.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

// The value as compact JSON, or for a long array or object what it is.
std::string Shown(const json& v) {
  std::string text;
  AppendShort(v, text, kLongestValue);
  if (text.size() <= kLongestValue) return text;
  if (IsList(v)) return "an array of " + std::to_string(ListSize(v)) + " items";
  if (v.is_object()) return "an object of " + std::to_string(v.size()) + " members";
  return text.substr(0, kLongestValue - 3) + "...";
}

// The items' "index" members, position by index, when every item is an
// object with a distinct integer index (the records of a table).
std::optional<std::map<std::int64_t, std::size_t>> ByIndex(const json& list) {
  if (!list.is_array() || list.empty()) return std::nullopt;
  std::map<std::int64_t, std::size_t> at;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const json& item = list[k];
    if (!item.is_object()) return std::nullopt;
    const auto index = item.find("index");
    if (index == item.end() || !index->is_number_integer()) return std::nullopt;
    if (!at.emplace(index->get<std::int64_t>(), k).second) return std::nullopt;
  }
  return at;
}

struct Walk {
  StateDifferences& out;
  std::size_t limit;

  void Differ(const std::string& path, const std::string& expected, const std::string& got) {
    // A path of many long names keeps its start and its end.
    constexpr std::size_t kLongestPath = 200;
    const std::string shown = path.size() <= kLongestPath ? path
                                                          : path.substr(0, kLongestPath / 2) + "..." +
                                                                path.substr(path.size() - kLongestPath / 2);
    if (out.lines.size() < limit) out.lines.push_back(shown + ": expected " + expected + ", got " + got);
    ++out.count;
  }

  static std::string Item(const std::string& path, std::size_t k) { return path + "[" + std::to_string(k) + "]"; }

  void CompareObjects(const std::string& path, const json& expected, const json& got) {
    std::set<std::string> names;
    for (const auto& item : expected.items()) names.insert(item.key());
    for (const auto& item : got.items()) names.insert(item.key());
    for (const std::string& name : names) {
      const std::string shown = EchoedInput(name);
      const std::string at = path.empty() ? shown : path + "." + shown;
      const std::size_t before = out.count;
      const auto e = expected.find(name), g = got.find(name);
      if (e == expected.end()) {
        Differ(at, "nothing", Shown(*g));
      } else if (g == got.end()) {
        Differ(at, Shown(*e), "nothing");
      } else {
        Compare(at, *e, *g);
      }
      if (path.empty() && out.count != before) out.members.push_back(shown);
    }
  }

  // Records matched by their index, so that one record left out does not
  // shift every later one; each named by its position on its own side.
  void CompareRecords(const std::string& path, const json& expected, const json& got,
                      const std::map<std::int64_t, std::size_t>& expected_at,
                      const std::map<std::int64_t, std::size_t>& got_at) {
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const auto g = got_at.find(expected[k]["index"].get<std::int64_t>());
      if (g == got_at.end()) {
        Differ(Item(path, k), Shown(expected[k]), "nothing");
      } else {
        Compare(Item(path, k), expected[k], got[g->second]);
      }
    }
    for (std::size_t k = 0; k < got.size(); ++k)
      if (!expected_at.contains(got[k]["index"].get<std::int64_t>())) Differ(Item(path, k), "nothing", Shown(got[k]));
  }

  void CompareLists(const std::string& path, const json& expected, const json& got) {
    const std::size_t expected_size = ListSize(expected), got_size = ListSize(got);
    if (expected_size != got_size) Differ(path + " length", std::to_string(expected_size), std::to_string(got_size));
    if (expected.is_binary() && got.is_binary() && !IsGrid(expected) && !IsGrid(got)) {
      const auto &e = expected.get_binary(), &g = got.get_binary();
      for (std::size_t k = 0; k < std::min(e.size(), g.size()); ++k)
        if (e[k] != g[k]) Differ(Item(path, k), std::to_string(e[k]), std::to_string(g[k]));
      return;
    }
    if (!expected.is_binary() && !got.is_binary()) {
      const auto expected_at = ByIndex(expected), got_at = ByIndex(got);
      if (expected_at && got_at) return CompareRecords(path, expected, got, *expected_at, *got_at);
    }
    json made_expected, made_got;
    for (std::size_t k = 0; k < std::min(expected_size, got_size); ++k)
      Compare(Item(path, k), Element(expected, k, made_expected), Element(got, k, made_got));
  }

  void Compare(const std::string& path, const json& expected, const json& got) {
    if (expected.is_object() && got.is_object()) return CompareObjects(path, expected, got);
    if (IsList(expected) && IsList(got)) return CompareLists(path, expected, got);
    if (expected != got) Differ(path, Shown(expected), Shown(got));
  }
};

}  // namespace

StateDifferences CompareStates(const json& expected, const json& got, std::size_t limit) {
  StateDifferences out;
  Walk{out, limit}.Compare("", expected, got);
  return out;
}

}  // namespace vorlent
