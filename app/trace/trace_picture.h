// A picture of a traced wave grid: one square per cell, walls dark, unreached
// cells light grey, reached cells coloured by distance with a legend, the
// target and the tank's cell marked.
#pragma once

#include <cstdint>
#include <string>

#include "world/byte_grid.h"
#include "world/world.h"

class QImage;

namespace vorlent {

struct TracePictureInfo {
  RouteTarget target;
  std::string caption;  // one line under the legend, e.g. "scans 4"
};

// Pixel size of one cell: 32 for small maps, down to 1 for large ones.
int TraceCellPixels(const ByteGrid& grid);
// The picture of `grid` (must exist). Cell (col, row) is the square at
// (margin + col * px, margin + row * px). Needs a QGuiApplication for text
// (shell/offscreen_gui.h).
QImage DrawTracePicture(const ByteGrid& grid, const TracePictureInfo& info);
// Whether the picture of a grid with these highest indexes stays within the
// size a picture may have; false with a one-line reason in `error`. Asked
// before the trace, so a map too large is refused before any work.
bool TracePictureFits(std::int32_t max_col, std::int32_t max_row, std::string& error);
// Draws and writes a PNG file, every write and the close checked; false
// with a one-line reason in `error`.
bool SaveTracePicture(const ByteGrid& grid, const TracePictureInfo& info, const std::string& path, std::string& error);

inline constexpr int kTracePictureMargin = 8;

}  // namespace vorlent
