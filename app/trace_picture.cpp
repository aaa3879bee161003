/*
 * Paints a traced wave grid with its legend into an image and saves it as PNG. SaveTracePicture
 * checks the size, makes sure that a Qt application exists and then calls DrawTracePicture. The
 * painting goes in layers, cells first, then cell lines, the ring on the target and the legend, so
 * a later layer covers an earlier one. TraceCellPixels gives the scale to both the size check and
 * the drawing, which keeps the two in agreement.
 */
#include "app/trace_picture.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>

#include "ai/route_trace.h"

namespace vorlent {

namespace {

const QColor kBorderColour(96, 96, 112);  // column 0 and row 0
const QColor kWallColour(40, 40, 48);
const QColor kUnreachedColour(214, 214, 214);
const QColor kTargetColour(255, 255, 255);
const QColor kTankColour(220, 40, 40);
constexpr int kLegendWidth = 150;
constexpr int kLegendHeight = 300;
// Holds for the grid alone; margins and legend come on top of it.
constexpr int kMaxPicturePixels = 16384;  // per side

// Viridis, sampled at nine evenly spaced points: perceptually uniform and
// readable in grey and by most colour-blind viewers.
constexpr std::array<std::array<int, 3>, 9> kGradient{{{68, 1, 84},
                                                        {71, 44, 122},
                                                        {59, 82, 139},
                                                        {44, 113, 142},
                                                        {33, 145, 140},
                                                        {39, 173, 129},
                                                        {92, 200, 99},
                                                        {170, 220, 50},
                                                        {253, 231, 37}}};

// Colour of wave distance 1..129.
QColor DistanceColour(int distance) {
  // Spreads distances 1..129 over gradient positions 0..8; whatever lies outside is clamped to an
  // end. Distance 65 gives 64 / 128 * 8 = 4, exactly the middle sample.
  const double t = std::clamp((distance - 1) / 128.0, 0.0, 1.0) * (kGradient.size() - 1);
  // Capped at 7 so that i + 1 stays inside the table: distance 129 has t = 8 and becomes i = 7
  // with f = 1, the last sample.
  const auto i = std::min(static_cast<std::size_t>(t), kGradient.size() - 2);
  const double f = t - static_cast<double>(i);
  // Adding 0.5 before the cut rounds to the nearest step. Distance 9 lies halfway between the
  // first two samples and gives (70, 23, 103).
  auto mix = [&](int k) { return static_cast<int>(kGradient[i][k] + (kGradient[i + 1][k] - kGradient[i][k]) * f + 0.5); };
  return QColor(mix(0), mix(1), mix(2));
}

QColor CellColour(std::int32_t col, std::int32_t row, std::uint8_t code) {
  // Tested before the code, so whatever column 0 and row 0 hold, even a tank or target code, is
  // shown as border.
  if (col == 0 || row == 0) return kBorderColour;
  switch (code) {
    case kGridWall: return kWallColour;
    case kGridOpen: return kUnreachedColour;
    case kGridTank: return kTankColour;
    case kGridTarget: return kTargetColour;
    default: return DistanceColour(code);
  }
}

void DrawLegend(QPainter& p, int left, int top, const TracePictureInfo& info) {
  QFont font = p.font();
  font.setPixelSize(12);
  p.setFont(font);
  // The cell lines and the ring leave pens of their own behind, so the legend sets its own.
  p.setPen(Qt::black);
  p.drawText(left, top + 12, "distance");
  const int bar_top = top + 20, bar_height = 129;
  // One pixel row for each distance, which is why the bar is 129 high.
  for (int d = 1; d <= 129; ++d) p.fillRect(left, bar_top + d - 1, 18, 1, DistanceColour(d));
  for (int d : {1, 32, 64, 96, 129}) p.drawText(left + 24, bar_top + d + 4, QString::number(d));
  int y = bar_top + bar_height + 14;
  const std::array<std::pair<QColor, const char*>, 5> keys{{{kTargetColour, "target"},
                                                            {kTankColour, "tank"},
                                                            {kWallColour, "wall"},
                                                            {kUnreachedColour, "not reached"},
                                                            {kBorderColour, "column 0 / row 0"}}};
  for (const auto& [colour, label] : keys) {
    p.fillRect(left, y, 14, 14, colour);
    // The outline makes the white target key visible on the white background.
    p.drawRect(left, y, 14, 14);
    p.drawText(left + 22, y + 12, label);
    y += 20;
  }
  // The keys start at top + 163 and take 5 * 20 pixels, so this baseline is at top + 275, within
  // kLegendHeight. Another key needs a fresh look at that height.
  p.drawText(left, y + 12, QString::fromStdString(info.caption));
}

}  // namespace

int TraceCellPixels(const ByteGrid& grid) {
  const int cells = std::max(grid.max_col(), grid.max_row()) + 1;
  // The longer side decides, so cells stay square: up to 12 cells give 32 pixels, 64 give 6, and
  // beyond 384 the division yields 0, which is raised to 1.
  return std::clamp(384 / cells, 1, 32);
}

void TraceGuiReady() {
  // Qt allows one application object per process, so an existing one is used.
  if (QGuiApplication::instance() != nullptr) return;
  // Lets text be drawn without a display, while a platform chosen in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static because QGuiApplication holds on to argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "ai_test";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends; Qt keeps the pointer.
  new QGuiApplication(argc, argv);
}

QImage DrawTracePicture(const ByteGrid& grid, const TracePictureInfo& info) {
  const int px = TraceCellPixels(grid);
  const std::int32_t cols = grid.max_col() + 1, rows = grid.max_row() + 1;
  const int grid_w = cols * px, grid_h = rows * px;
  // The three margins lie left of the grid, between grid and legend, and right of the legend. A
  // grid of 16 by 16 cells has px = 24, so the picture is 24 + 384 + 150 = 558 wide and 16 + 384 =
  // 400 high.
  const int width = kTracePictureMargin * 3 + grid_w + kLegendWidth;
  const int height = kTracePictureMargin * 2 + std::max(grid_h, kLegendHeight);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  const int left = kTracePictureMargin, top = kTracePictureMargin;
  for (std::int32_t c = 0; c < cols; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::uint8_t code = grid.data()[static_cast<std::size_t>(c) * grid.stride() + static_cast<std::size_t>(r)];
      p.fillRect(left + c * px, top + r * px, px, px, CellColour(c, r, code));
    }
  }
  // Eight pixels or more means at most 48 cells on the longer side; smaller cells would lose too
  // much of their colour to the lines.
  if (px >= 8) {
    // Thin cell lines, and a ring on the target so it reads even on a wall.
    p.setPen(QColor(0, 0, 0, 40));
    for (std::int32_t c = 0; c <= cols; ++c) p.drawLine(left + c * px, top, left + c * px, top + grid_h);
    for (std::int32_t r = 0; r <= rows; ++r) p.drawLine(left, top + r * px, left + grid_w, top + r * px);
  }
  const RouteTarget& t = info.target;
  // A target on the border or off the grid gets no ring, which would otherwise fall outside the
  // cells it can mark.
  if (t.Col >= 1 && t.Col < cols && t.Row >= 1 && t.Row < rows) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 140, 0), std::max(1, px / 8)));
    p.setBrush(Qt::NoBrush);
    // With px = 32 the inset is 5 and the ring 22 across; with tiny cells the inset is 0.
    const int inset = px / 6;
    p.drawEllipse(left + t.Col * px + inset, top + t.Row * px + inset, px - 2 * inset, px - 2 * inset);
    p.setRenderHint(QPainter::Antialiasing, false);
  }
  DrawLegend(p, left * 2 + grid_w, top, info);
  return image;
}

bool SaveTracePicture(const ByteGrid& grid, const TracePictureInfo& info, const std::string& path,
                      std::string& error) {
  const int px = TraceCellPixels(grid);
  if ((grid.max_col() + 1) * px > kMaxPicturePixels || (grid.max_row() + 1) * px > kMaxPicturePixels) {
    // The largest index is named, one less than the limit, because index 0 takes a pixel too.
    error = "the map is too large for a picture (at most " + std::to_string(kMaxPicturePixels - 1) + " cells a side)";
    return false;
  }
  // Must come before the drawing, since painting text needs the application object.
  TraceGuiReady();
  const QImage image = DrawTracePicture(grid, info);
  if (!image.save(QString::fromStdString(path), "PNG")) {
    error = "cannot write the picture " + path;
    return false;
  }
  return true;
}

}  // namespace vorlent
