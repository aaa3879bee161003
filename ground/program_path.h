// Where the running executable lies, as each system tells it:
// program_path_posix.cpp and program_path_windows.cpp.
#pragma once

#include <string>

namespace vorlent {

// The running executable as the system started it; empty when the system
// cannot tell.
std::string ProgramPath();
// The folder of the running executable, with "/" as its separator and
// none at the end; empty when the system cannot tell.
std::string ProgramFolder();

}  // namespace vorlent
