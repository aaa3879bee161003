// Where the program lives, and where it finds its data (the maps and the
// example scenarios): beside itself in the build tree, under share/ once
// installed.
#pragma once

#include <string>
#include <string_view>

namespace vorlent {

// `folder` with "/" appended unless its last character already is "/".
std::string AppPathOf(std::string_view folder);

// The folder of the running executable, ending in "/"; "./" when the system
// cannot tell.
std::string AppPath();

// The folder the data lives in for a program in `app_path`: `app_path`
// itself when maps/death.map is beside the program (the build tree, or a
// copy with its maps/), else the installed data folder `data_from_bin`
// taken from `app_path` when it holds that map, else `app_path`, so that a
// failed load names the path the program has always looked at.
std::string DataFolderOf(std::string_view app_path, std::string_view data_from_bin);

// DataFolderOf for the running program and this build's install layout
// (bin/ai_test, share/ai_test/). Ends in "/".
std::string DataFolder();

}  // namespace vorlent
