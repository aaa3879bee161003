// The drawing behind the trace picture: one square per cell, walls dark,
// unreached cells light grey, reached cells coloured by distance with a
// legend, the target and the tank's cell marked. Qt build only.
#pragma once

#include <string>

#include "app/trace/trace_picture.h"

class QImage;
class QRect;

namespace vorlent {

inline constexpr int kTracePictureMargin = 8;

// Pixel size of one cell: 32 for small maps, down to 1 for large ones.
int TraceCellPixels(const ByteGrid& grid);
// Where the legend's distance bar lies in the picture of `grid`.
QRect TraceLegendBar(const ByteGrid& grid);
// The picture of `grid` (must exist). Cell (col, row) is the square at
// (margin + col * px, margin + row * px). Needs a QGuiApplication for text
// (shell/offscreen_gui.h). A null image when it cannot be drawn, with the
// reason in `error` (memory ran short: shell/offscreen_painting.h).
QImage DrawTracePicture(const ByteGrid& grid, const TracePictureInfo& info, std::string* error = nullptr);

}  // namespace vorlent
