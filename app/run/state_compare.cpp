/*
 * Walks two JSON values side by side, descending through objects and arrays while both sides have
 * the same kind, and notes each mismatch under the path that led to it.
 */
#include "app/run/state_compare.h"

#include <algorithm>
#include <set>

namespace vorlent {

using nlohmann::json;

namespace {

constexpr std::size_t kLongestValue = 40;

// The value as compact JSON, or for a long array or object what it is.
std::string Shown(const json& v) {
  std::string text = v.dump();
  if (text.size() <= kLongestValue) return text;
  if (v.is_array()) return "an array of " + std::to_string(v.size()) + " items";
  if (v.is_object()) return "an object of " + std::to_string(v.size()) + " members";
  // The first 37 bytes and the three dots make up the 40 allowed.
  return text.substr(0, kLongestValue - 3) + "...";
}

struct Walk {
  StateDifferences& out;
  std::size_t limit;

  void Differ(const std::string& path, const std::string& expected, const std::string& got) {
    // Past the limit only the count grows: five differences with a limit of 2 give two lines and a
    // count of 5.
    if (out.lines.size() < limit) out.lines.push_back(path + ": expected " + expected + ", got " + got);
    ++out.count;
  }

  void Compare(const std::string& path, const json& expected, const json& got) {
    if (expected.is_object() && got.is_object()) {
      // The set merges the names of both sides, so a shared member is compared once and the order
      // is sorted.
      std::set<std::string> names;
      for (const auto& item : expected.items()) names.insert(item.key());
      for (const auto& item : got.items()) names.insert(item.key());
      for (const std::string& name : names) {
        const std::string at = path.empty() ? name : path + "." + name;
        const auto e = expected.find(name), g = got.find(name);
        if (e == expected.end()) {
          Differ(at, "nothing", Shown(*g));
        } else if (g == got.end()) {
          Differ(at, Shown(*e), "nothing");
        } else {
          Compare(at, *e, *g);
        }
      }
      return;
    }
    if (expected.is_array() && got.is_array()) {
      // With 3 items expected and 5 got, this notes one difference, then only items 0 to 2 are
      // compared.
      if (expected.size() != got.size())
        Differ(path + " length", std::to_string(expected.size()), std::to_string(got.size()));
      const std::size_t common = std::min(expected.size(), got.size());
      for (std::size_t k = 0; k < common; ++k) Compare(path + "[" + std::to_string(k) + "]", expected[k], got[k]);
      return;
    }
    // Plain values and values of different kinds end here; numbers compare by value, so 1 equals
    // 1.0.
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
