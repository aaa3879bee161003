// The two map texts that `map pack` and `map import` read from files, each
// read as it streams: a text map a line at a time, a grid map a block at a
// time, so that neither text is ever held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/map/grid_map_import.h"
#include "app/map/map_text.h"

namespace vorlent {

// The longest line a text map may hold: a row of 32767 codes "255" apart
// by blanks is 131067 bytes, and a comment gets the same room.
inline constexpr std::size_t kMaxMapTextLine = 4 * 32767 + 16;

// The largest grid map text: four header lines and 32767 rows of 32767
// cells with a CR LF each.
inline constexpr std::uint64_t kMaxGridMapBytes = 256 + std::uint64_t{32767} * (32767 + 2);

// The text map in `path` (LF or CR LF line ends). Raises FileReadError (no
// regular file, a read error, a line longer than kMaxMapTextLine) and
// MapFormatError (not a map).
MapImage ReadMapTextFile(const std::string& path);

// The grid map in `path`, judged a block at a time as it is read; a fault
// ends the reading. Raises FileReadError (no regular file, larger than
// kMaxGridMapBytes, a read error); a bad text is the import's refusal.
GridImport ReadGridMapFile(const std::string& path, const GridImportOptions& options);

}  // namespace vorlent
