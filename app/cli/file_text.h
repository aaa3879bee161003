// Reading a whole file for the subcommands that take text or bytes.
#pragma once

#include <string>

namespace vorlent {

// The file's bytes into `out`; false when it cannot be opened or read (a
// missing file, a directory, no permission). Never throws for those.
bool ReadWholeFile(const std::string& path, std::string& out);

// ReadWholeFile; on failure also writes "<command>: cannot read <path>" as
// one line on stderr.
bool ReadInputFile(const char* command, const std::string& path, std::string& out);

}  // namespace vorlent
