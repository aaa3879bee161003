// Reading and writing a whole file for the subcommands that take or make
// text or bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlent {

// The file's bytes into `out`; false when it cannot be opened or read (a
// missing file, a directory, no permission). Never throws for those.
bool ReadWholeFile(const std::string& path, std::string& out);

// ReadWholeFile; on failure also writes "<command>: cannot read <path>" as
// one line on stderr.
bool ReadInputFile(const char* command, const std::string& path, std::string& out);

// Replaces the file with `bytes`; false when it cannot be created or written
// in full.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace vorlent
