// The cases of a suite: which files of the paths given are recorded cases,
// in the order they run and are reported.
#pragma once

#include <string>
#include <vector>

namespace vorlent {

// A scenario and what it is expected to give: NAME.json with NAME.state.json
// (the state, compared member by member) and/or NAME.out (run's stdout,
// byte for byte). Both paths are set whether the files exist or not.
struct CheckCase {
  std::string name;      // NAME: the scenario's path without ".json"
  std::string scenario;  // NAME.json
  std::string state_path;
  std::string out_path;
  bool has_state = false;
  bool has_out = false;
};

// The case NAME.json, NAME.state.json and NAME.out all stand for, or
// nothing when the path is none of the three.
bool CaseNameOf(const std::string& path, std::string& name);

// The cases `paths` name: a file is its case; a folder holds every
// NAME.json below it (subfolders included, symbolic links to folders not
// followed), in the order of their paths. A case named twice runs once, at
// its first place. False with one line in `refusal` for a path that does
// not exist, a file that is no case or a folder that cannot be read.
bool FindCases(const std::vector<std::string>& paths, std::vector<CheckCase>& cases, std::string& refusal);

}  // namespace vorlent
