/*
 * Draws a route grid as a picture with a legend to its right and saves it as a PNG.
 * SaveTracePicture checks the size, prepares Qt, draws, encodes in memory and then writes the
 * file, stopping at the first step that fails. The size check, the drawing and the legend position
 * all take the cell size from CellPixels, so they agree on the layout.
 */
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>

#include "ai/route_trace.h"
#include "app/cli/file_text.h"
#include "app/trace/trace_drawing.h"
#include "shell/offscreen_gui.h"
#include "shell/offscreen_painting.h"
#include "shell/png_bytes.h"
#include "shell/route_palette.h"
#include "world/column_major.h"

namespace vorlent {

namespace {

constexpr int kLegendWidth = 150;
constexpr int kLegendHeight = 300;
// Limits the grid's own width and height; the margins and the legend come on top of it.
constexpr int kMaxPicturePixels = 16384;  // per side

// Column 0 and row 0 get the border colour whatever code they hold.
QColor CellColour(std::int32_t col, std::int32_t row, std::uint8_t code, int largest) {
  if (col == 0 || row == 0) return kRouteBorderColour;
  return RouteCodeColour(code, largest);
}

std::uint8_t CodeAt(const ByteGrid& grid, std::int32_t col, std::int32_t row) {
  return grid.data()[ColumnMajorIndex(col, row, grid.stride())];
}

constexpr int kBarTop = 20, kBarWidth = 18;
constexpr int kBarHeight = kMaxScans;  // a pixel a distance when all are there

// The distances as bands of equal height, 1 at the top: the farthest
// distance's colour shows as much as the nearest's. No bar when the wave
// reached nothing.
void DrawLegend(QPainter& p, int left, int top, const TracePictureInfo& info, int largest) {
  QFont font = p.font();
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(left, top + 12, "distance");
  const int bar_top = top + kBarTop, bar_height = kBarHeight;
  if (largest == 0) {
    p.drawText(QRect(left, bar_top, kLegendWidth - 8, bar_height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               "no cell reached");
  }
  for (int d = 1; d <= largest; ++d) {
    // Each band starts where the previous one ended, so integer division leaves no gap and the
    // last band ends exactly at the bar's height. With a height of 100 and 3 distances the bands
    // are 0 to 33, 33 to 66 and 66 to 100.
    const int y0 = bar_height * (d - 1) / largest, y1 = bar_height * d / largest;
    p.fillRect(left, bar_top + y0, kBarWidth, y1 - y0, RouteDistanceColour(d, largest));
  }
  for (int k = 0; k <= 4 && largest > 0; ++k) {
    // Up to five labels are spread evenly from 1 to the largest distance: 129 gives 1, 33, 65, 97
    // and 129. With a largest distance of 3 the steps give 1, 1, 2, 2, 3, and the repeats are
    // skipped.
    const int d = 1 + (largest - 1) * k / 4;
    if (k > 0 && d == 1 + (largest - 1) * (k - 1) / 4) continue;  // few distances: no repeated labels
    const int middle = bar_height * (2 * d - 1) / (2 * largest);
    p.drawText(left + 24, bar_top + middle + 5, QString::number(d));
  }
  int y = bar_top + bar_height + 14;
  const std::array<std::pair<QColor, const char*>, 5> keys{{{kRouteTargetColour, "target"},
                                                            {kRouteTankColour, "tank"},
                                                            {kRouteWallColour, "wall"},
                                                            {kRouteUnreachedColour, "not reached"},
                                                            {kRouteBorderColour, "column 0 / row 0"}}};
  for (const auto& [colour, label] : keys) {
    p.fillRect(left, y, 14, 14, colour);
    p.drawRect(left, y, 14, 14);
    p.drawText(left + 22, y + 12, label);
    y += 20;
  }
  p.drawText(left, y + 12, QString::fromStdString(info.caption));
}

}  // namespace

bool TracePicturesAvailable() { return true; }

namespace {

// Aims at a grid of about 384 pixels on its longer side; the 1 is added because columns and rows
// count from 0. A largest index of 10 gives 384 / 11 = 34, cut to 32; 63 gives 6; 500 gives 0,
// raised to 1.
int CellPixels(std::int32_t max_col, std::int32_t max_row) {
  const std::int32_t cells = std::max(max_col, max_row) + 1;
  return std::clamp(384 / cells, 1, 32);
}

}  // namespace

int TraceCellPixels(const ByteGrid& grid) { return CellPixels(grid.max_col(), grid.max_row()); }

// Takes plain dimensions so that it can be asked before a grid exists. Cells larger than one pixel
// keep the grid within 384 pixels, so the limit matters only at one pixel per cell: a largest
// index of 16383 fits and 16384 does not.
bool TracePictureFits(std::int32_t max_col, std::int32_t max_row, std::string& error) {
  const int px = CellPixels(max_col, max_row);
  if ((max_col + 1) * px <= kMaxPicturePixels && (max_row + 1) * px <= kMaxPicturePixels) return true;
  error = "the map is too large for a picture (at most " + std::to_string(kMaxPicturePixels - 1) + " cells a side)";
  return false;
}

// Must match the position DrawTracePicture passes to DrawLegend: two margins plus the grid's width
// across, one margin plus kBarTop down.
QRect TraceLegendBar(const ByteGrid& grid) {
  const int px = TraceCellPixels(grid);
  const int grid_w = (grid.max_col() + 1) * px;
  return QRect(kTracePictureMargin * 2 + grid_w, kTracePictureMargin + kBarTop, kBarWidth, kBarHeight);
}

QImage DrawTracePicture(const ByteGrid& grid, const TracePictureInfo& info, std::string* error) {
  const int px = TraceCellPixels(grid);
  const std::int32_t cols = grid.max_col() + 1, rows = grid.max_row() + 1;
  const int grid_w = cols * px, grid_h = rows * px;
  const int width = kTracePictureMargin * 3 + grid_w + kLegendWidth;
  const int height = kTracePictureMargin * 2 + std::max(grid_h, kLegendHeight);
  QImage image(width, height, QImage::Format_RGB32);
  // Declared after the image so that it is destroyed first on an early return; a painter must not
  // outlive what it paints on.
  QPainter p;
  std::string reason;
  if (!BeginPicture(p, image, width, height, reason)) {
    if (error != nullptr) *error = reason;
    return QImage();
  }
  image.fill(Qt::white);
  const int left = kTracePictureMargin, top = kTracePictureMargin;
  const int largest = LargestRouteDistance(grid);
  QFont font = p.font();
  // Cells of one or two pixels would give a font size of 0, which Qt does not accept.
  font.setPixelSize(std::max(px / 3, 1));
  p.setFont(font);
  for (std::int32_t c = 0; c < cols; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::uint8_t code = CodeAt(grid, c, r);
      const QColor colour = CellColour(c, r, code, largest);
      const QRect square(left + c * px, top + r * px, px, px);
      p.fillRect(square, colour);
      // Large squares also carry their distance, in the centre.
      if (px >= 20 && c > 0 && r > 0 && IsGridDistance(code)) {
        p.setPen(colour.lightnessF() > 0.5 ? Qt::black : Qt::white);
        p.drawText(square, Qt::AlignCenter, QString::number(code));
      }
    }
  }
  if (px >= 8) {
    // Thin cell lines, and a ring on the target so it reads even on a wall.
    p.setPen(QColor(0, 0, 0, 40));
    // The loop includes cols itself to draw the closing line at the right edge.
    for (std::int32_t c = 0; c <= cols; ++c) p.drawLine(left + c * px, top, left + c * px, top + grid_h);
    for (std::int32_t r = 0; r <= rows; ++r) p.drawLine(left, top + r * px, left + grid_w, top + r * px);
  }
  const RouteTarget& t = info.target;
  // The target may be any 16-bit pair, even a negative one, so the ring is drawn only for a cell
  // inside the grid and off column 0 and row 0.
  if (t.Col >= 1 && t.Col < cols && t.Row >= 1 && t.Row < rows) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 140, 0), std::max(1, px / 8)));
    p.setBrush(Qt::NoBrush);
    const int inset = px / 6;
    p.drawEllipse(left + t.Col * px + inset, top + t.Row * px + inset, px - 2 * inset, px - 2 * inset);
    p.setRenderHint(QPainter::Antialiasing, false);
  }
  DrawLegend(p, left * 2 + grid_w, top, info, largest);
  // Painting has to end before the image is handed to the caller.
  p.end();
  return image;
}

bool SaveTracePicture(const ByteGrid& grid, const TracePictureInfo& info, const std::string& path, std::string& error) {
  if (!TracePictureFits(grid.max_col(), grid.max_row(), error)) return false;
  std::string reason;
  QImage image;
  // The image stays null unless each step succeeds, and reason then holds the words of the step
  // that failed.
  if (RoomToStartQt(reason)) {
    EnsureGuiApplication();
    if (PrepareOffscreenPainting(reason)) image = DrawTracePicture(grid, info, &reason);
  }
  if (image.isNull()) {
    error = "cannot draw the picture " + path + ": " + reason;
    return false;
  }
  std::string png;
  if (!EncodePng(image, png)) {
    error = "cannot draw the picture " + path + ": out of memory while encoding it";
    return false;
  }
  // The file is touched only once the whole PNG is in memory, so a failed drawing or encoding
  // leaves an existing file as it was.
  return WriteWholeFile(path, png, error, "the picture ", Durability::kRenamed);
}

}  // namespace vorlent
