// Where the program lives: its folder and the default map beside it.
#pragma once

#include <string>
#include <string_view>

namespace vorlent {

// `folder` with "/" appended unless its last character already is "/".
std::string AppPathOf(std::string_view folder);

// The folder of the running executable, ending in "/"; "./" when the system
// cannot tell.
std::string AppPath();

// The map a test run loads: `app_path` + "maps/death.map".
std::string DefaultMapPath(std::string_view app_path);

}  // namespace vorlent
