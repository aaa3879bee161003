// Comparing a printed world state with the one a run reached, member by
// member, for `ai_test run SCENARIO.json --expect STATE.json`.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vorlent {

struct StateDifferences {
  std::vector<std::string> lines;    // the first `limit` differences, one line each
  std::size_t count = 0;             // every difference found
  std::vector<std::string> members;  // the top-level members that differ, by name
};

// One line per differing member, in the order of the members' names and
// the items' positions, each the member's path and both values
// ("tanks[3].x: expected 48, got 51"). Arrays of different lengths differ in
// their length and then in their common items; a member on one side only
// is "expected nothing" or "got nothing". Arrays of records (objects each
// with a distinct integer "index") are matched by index, each item named by
// its position on its own side. Rows of bytes may be binary values (as
// ReadJson packs them). Values are shortened to fit a line.
StateDifferences CompareStates(const nlohmann::json& expected, const nlohmann::json& got, std::size_t limit);

}  // namespace vorlent
