// A picture of a traced wave grid, as the trace command asks for it. The Qt
// build draws it (trace_drawing.h); a build without Qt links a stand-in that
// says it cannot.
#pragma once

#include <cstdint>
#include <string>

#include "world/byte_grid.h"
#include "world/world.h"

namespace vorlent {

struct TracePictureInfo {
  RouteTarget target;
  std::string caption;  // one line under the legend, e.g. "scans 4"
};

// False in a build that cannot draw; the command then refuses --png.
bool TracePicturesAvailable();

// Whether the picture of a grid with these highest indexes stays within the
// size a picture may have; false with a one-line reason in `error`. Asked
// before the trace, so a map too large is refused before any work.
bool TracePictureFits(std::int32_t max_col, std::int32_t max_row, std::string& error);

// Draws and writes a PNG file, every write and the close checked; false
// with a one-line reason in `error`.
bool SaveTracePicture(const ByteGrid& grid, const TracePictureInfo& info, const std::string& path, std::string& error);

// The reason SaveTracePicture gives in a build that cannot draw.
inline constexpr const char* kNoPictures = "this build cannot draw pictures (no Qt)";

}  // namespace vorlent
