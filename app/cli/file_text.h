// Reading and writing a whole file for the subcommands that take or make
// text or bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/cli/output.h"

namespace vorlent {

// The file's bytes into `out` when it is a regular file of at most
// `max_bytes` (judged before reading); otherwise false with a one-line
// reason in `reason` (a missing file, a directory, a FIFO, too large, a read
// error). Never throws for those, and never waits on the open.
bool ReadWholeFile(const std::string& path, std::uint64_t max_bytes, std::string& out, std::string& reason);

// ReadWholeFile; on failure also writes "<command>: cannot read <path>:
// <reason>" as one line on stderr.
bool ReadInputFile(const char* command, const std::string& path, std::uint64_t max_bytes, std::string& out);

// Replaces the file with `bytes` through Output: written beside it and
// renamed into place once whole, every write and the close checked; false
// with "cannot write WHAT PATH: reason" in `reason` when it cannot be
// created or written in full (the file then keeps what it held). The open
// never waits (a FIFO without a reader fails).
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& reason, std::string_view what = "",
                    Durability durability = Durability::kSynced);

}  // namespace vorlent
