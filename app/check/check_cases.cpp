/*
 * Turns the paths given into a list of cases without duplicates. FindCases sends a folder through
 * ScenariosIn and an existing file through CaseNameOf; both give names without their ending, from
 * which CaseNamed builds the case. Names pass through Written first, so that ./a.json and a.json
 * become the same name and count as one case. The first path refused ends the search.
 */
#include "app/check/check_cases.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace vorlent {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kScenario = ".json", kState = ".state.json", kOut = ".out";

// The text must be longer than the ending, so a file called just ".json" is no scenario.
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

CheckCase CaseNamed(const std::string& name) {
  CheckCase c;
  c.name = name;
  c.scenario = name + std::string(kScenario);
  c.state_path = name + std::string(kState);
  c.out_path = name + std::string(kOut);
  std::error_code error;
  c.has_state = fs::is_regular_file(c.state_path, error);
  c.has_out = fs::is_regular_file(c.out_path, error);
  return c;
}

// The path as it is written in the cases' names: '/' between its parts,
// "." and ".." taken out where they can be.
std::string Written(const fs::path& path) {
  std::string text = path.lexically_normal().generic_string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The scenarios below `folder`, sorted by path.
bool ScenariosIn(const fs::path& folder, std::vector<std::string>& names, std::string& refusal) {
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, error), end;
  for (; !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    // An expected state also ends in ".json", so it has to be ruled out separately.
    if (!EndsWith(file, kScenario) || EndsWith(file, kState)) continue;
    std::error_code kind_error;
    if (!it->is_regular_file(kind_error)) continue;
    const std::string path = Written(it->path());
    names.push_back(path.substr(0, path.size() - kScenario.size()));
  }
  // A failed step ends the loop too, so a folder read only in part is refused rather than run as a
  // smaller suite.
  if (error) {
    refusal = folder.string() + ": cannot read the folder: " + error.message();
    return false;
  }
  // Directory iteration has no specified order; sorting makes runs and reports repeatable.
  std::sort(names.begin(), names.end());
  return true;
}

}  // namespace

bool CaseNameOf(const std::string& path, std::string& name) {
  // kState comes before kScenario because a.state.json ends in both: tried the other way round, it
  // would give the name a.state instead of a.
  for (const std::string_view end : {kState, kOut, kScenario}) {
    if (EndsWith(path, end)) {
      name = Written(path.substr(0, path.size() - end.size()));
      return true;
    }
  }
  return false;
}

bool FindCases(const std::vector<std::string>& paths, std::vector<CheckCase>& cases, std::string& refusal) {
  std::set<std::string> seen;
  for (const std::string& path : paths) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    std::vector<std::string> names;
    if (fs::is_directory(status)) {
      if (!ScenariosIn(path, names, refusal)) return false;
    } else if (!fs::exists(status)) {
      // A case's name as check prints it ("FAIL NAME: ...") names the case
      // too, so that a failing case can be run again by what was printed.
      std::error_code scenario_error;
      if (!fs::is_regular_file(path + std::string(kScenario), scenario_error)) {
        refusal = path + ": no such file or folder";
        return false;
      }
      names.push_back(Written(path));
    } else {
      std::string name;
      if (!CaseNameOf(path, name)) {
        refusal = path + ": no case (a case is NAME.json with NAME.state.json or NAME.out)";
        return false;
      }
      names.push_back(name);
    }
    // The set spans all paths, so a file inside a folder already listed adds nothing.
    for (const std::string& name : names)
      if (seen.insert(name).second) cases.push_back(CaseNamed(name));
  }
  return true;
}

}  // namespace vorlent
