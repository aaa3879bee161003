#include "app/cli/nearest_name.h"

#include <algorithm>

namespace vorlent {

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Three rows of the table of optimal string alignment: the one before the
  // previous is what a swap of two characters looks back to.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, replace});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, previous);
    std::swap(previous, row);
  }
  return previous[b.size()];
}

namespace {

std::size_t Letters(std::string_view name) {
  return name.size() - static_cast<std::size_t>(std::count(name.begin(), name.end(), '-'));
}

std::size_t EditsAllowed(std::string_view name) {
  const std::size_t letters = Letters(name);
  return letters <= 4 ? 1 : letters <= 8 ? 2 : 3;
}

}  // namespace

std::optional<std::string> NearestName(std::string_view typed, const std::vector<std::string>& names) {
  // One or two letters say too little to guess from ("-x" is no "-h").
  if (Letters(typed) < 3 || std::find(names.begin(), names.end(), typed) != names.end()) return std::nullopt;
  std::optional<std::string> best;
  std::size_t best_distance = 0;
  for (const std::string& name : names) {
    const std::size_t distance = EditDistance(typed, name);
    if (distance > EditsAllowed(name)) continue;
    if (!best || distance < best_distance) {
      best = name;
      best_distance = distance;
    }
  }
  if (best) return best;
  // A beginning long enough to mean something: "--sec" for "--seconds".
  std::optional<std::string> begun;
  for (const std::string& name : names) {
    if (name.rfind(typed, 0) != 0) continue;
    if (begun) return std::nullopt;  // two names begin so: no guess
    begun = name;
  }
  return begun;
}

}  // namespace vorlent
