// Where the program lives: its folder, in which the test run finds its map.
#pragma once

#include <string>
#include <string_view>

namespace vorlent {

// `folder` with "/" appended unless its last character already is "/".
std::string AppPathOf(std::string_view folder);

// The folder of the running executable, ending in "/"; "./" when the system
// cannot tell.
std::string AppPath();

}  // namespace vorlent
