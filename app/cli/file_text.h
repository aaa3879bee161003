// Reading a whole file for the subcommands that take text or bytes.
#pragma once

#include <cstdint>
#include <string>

namespace vorlent {

// The file's bytes into `out` when it is a regular file of at most
// `max_bytes` (judged before reading); otherwise false with a one-line
// reason in `reason` (a missing file, a directory, a FIFO, too large, a read
// error). Never throws for those, and never waits on the open.
bool ReadWholeFile(const std::string& path, std::uint64_t max_bytes, std::string& out, std::string& reason);

}  // namespace vorlent
