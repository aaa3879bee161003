#include "app/trace/trace_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdio>

#include "ai/route_trace.h"
#include "app/cli/file_text.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, which Qt uses to find fonts for the legend, keeps its
// configuration until exit without freeing it; that is not our leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// The count of suppressed reports would land on stderr after the command's
// own one-line message.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace vorlent {

namespace {

const QColor kBorderColour(96, 96, 112);  // column 0 and row 0
const QColor kWallColour(40, 40, 48);
const QColor kUnreachedColour(214, 214, 214);
const QColor kTargetColour(255, 255, 255);
const QColor kTankColour(220, 40, 40);
constexpr int kLegendWidth = 150;
constexpr int kLegendHeight = 300;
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

// Colour of wave distance 1..largest: the gradient spans the distances the
// grid holds, so that a small map's few steps stay apart.
QColor DistanceColour(int distance, int largest) {
  const double span = largest > 1 ? largest - 1 : 1;
  const double t = std::clamp((distance - 1) / span, 0.0, 1.0) * (kGradient.size() - 1);
  const auto i = std::min(static_cast<std::size_t>(t), kGradient.size() - 2);
  const double f = t - static_cast<double>(i);
  auto mix = [&](int k) {
    return static_cast<int>(kGradient[i][k] + (kGradient[i + 1][k] - kGradient[i][k]) * f + 0.5);
  };
  return QColor(mix(0), mix(1), mix(2));
}

QColor CellColour(std::int32_t col, std::int32_t row, std::uint8_t code, int largest) {
  if (col == 0 || row == 0) return kBorderColour;
  switch (code) {
    case kGridWall: return kWallColour;
    case kGridOpen: return kUnreachedColour;
    case kGridTank: return kTankColour;
    case kGridTarget: return kTargetColour;
    default: return DistanceColour(code, largest);
  }
}

std::uint8_t CodeAt(const ByteGrid& grid, std::int32_t col, std::int32_t row) {
  return grid.data()[static_cast<std::size_t>(col) * grid.stride() + static_cast<std::size_t>(row)];
}

// The largest wave distance in the grid (1 when the wave set nothing).
int LargestDistance(const ByteGrid& grid) {
  int largest = 1;
  for (std::int32_t c = 1; c <= grid.max_col(); ++c) {
    for (std::int32_t r = 1; r <= grid.max_row(); ++r) {
      const int code = CodeAt(grid, c, r);
      if (code >= 1 && code <= 129) largest = std::max(largest, code);
    }
  }
  return largest;
}

void DrawLegend(QPainter& p, int left, int top, const TracePictureInfo& info, int largest) {
  QFont font = p.font();
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(left, top + 12, "distance");
  const int bar_top = top + 20, bar_height = 129;
  for (int y = 0; y < bar_height; ++y) {
    p.fillRect(left, bar_top + y, 18, 1, DistanceColour(1 + (largest - 1) * y / (bar_height - 1), largest));
  }
  for (int k = 0; k <= 4; ++k) {
    const int d = 1 + (largest - 1) * k / 4;
    if (k > 0 && d == 1 + (largest - 1) * (k - 1) / 4) continue;  // few distances: no repeated labels
    p.drawText(left + 24, bar_top + (bar_height - 1) * (d - 1) / std::max(largest - 1, 1) + 5, QString::number(d));
  }
  int y = bar_top + bar_height + 14;
  const std::array<std::pair<QColor, const char*>, 5> keys{{{kTargetColour, "target"},
                                                            {kTankColour, "tank"},
                                                            {kWallColour, "wall"},
                                                            {kUnreachedColour, "not reached"},
                                                            {kBorderColour, "column 0 / row 0"}}};
  for (const auto& [colour, label] : keys) {
    p.fillRect(left, y, 14, 14, colour);
    p.drawRect(left, y, 14, 14);
    p.drawText(left + 22, y + 12, label);
    y += 20;
  }
  p.drawText(left, y + 12, QString::fromStdString(info.caption));
}

}  // namespace

namespace {

int CellPixels(std::int32_t max_col, std::int32_t max_row) {
  const std::int32_t cells = std::max(max_col, max_row) + 1;
  return std::clamp(384 / cells, 1, 32);
}

}  // namespace

int TraceCellPixels(const ByteGrid& grid) { return CellPixels(grid.max_col(), grid.max_row()); }

bool TracePictureFits(std::int32_t max_col, std::int32_t max_row, std::string& error) {
  const int px = CellPixels(max_col, max_row);
  if ((max_col + 1) * px <= kMaxPicturePixels && (max_row + 1) * px <= kMaxPicturePixels) return true;
  error = "the map is too large for a picture (at most " + std::to_string(kMaxPicturePixels - 1) + " cells a side)";
  return false;
}

void TraceGuiReady() {
  if (QGuiApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "ai_test";
  static char* argv[] = {name, nullptr};
  // Qt's start-up notes (no runtime directory, ...) would mix into the
  // command's stderr; only fatal messages pass while it starts.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
      });
  // Lives until the process ends; Qt keeps the pointer.
  new QGuiApplication(argc, argv);
  qInstallMessageHandler(previous);
}

QImage DrawTracePicture(const ByteGrid& grid, const TracePictureInfo& info) {
  const int px = TraceCellPixels(grid);
  const std::int32_t cols = grid.max_col() + 1, rows = grid.max_row() + 1;
  const int grid_w = cols * px, grid_h = rows * px;
  const int width = kTracePictureMargin * 3 + grid_w + kLegendWidth;
  const int height = kTracePictureMargin * 2 + std::max(grid_h, kLegendHeight);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  const int left = kTracePictureMargin, top = kTracePictureMargin;
  const int largest = LargestDistance(grid);
  QFont font = p.font();
  font.setPixelSize(std::max(px / 3, 1));
  p.setFont(font);
  for (std::int32_t c = 0; c < cols; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::uint8_t code = CodeAt(grid, c, r);
      const QColor colour = CellColour(c, r, code, largest);
      const QRect square(left + c * px, top + r * px, px, px);
      p.fillRect(square, colour);
      // Large squares also carry their distance, in the centre.
      if (px >= 20 && c > 0 && r > 0 && code >= 1 && code <= 129) {
        p.setPen(colour.lightnessF() > 0.5 ? Qt::black : Qt::white);
        p.drawText(square, Qt::AlignCenter, QString::number(code));
      }
    }
  }
  if (px >= 8) {
    // Thin cell lines, and a ring on the target so it reads even on a wall.
    p.setPen(QColor(0, 0, 0, 40));
    for (std::int32_t c = 0; c <= cols; ++c) p.drawLine(left + c * px, top, left + c * px, top + grid_h);
    for (std::int32_t r = 0; r <= rows; ++r) p.drawLine(left, top + r * px, left + grid_w, top + r * px);
  }
  const RouteTarget& t = info.target;
  if (t.Col >= 1 && t.Col < cols && t.Row >= 1 && t.Row < rows) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 140, 0), std::max(1, px / 8)));
    p.setBrush(Qt::NoBrush);
    const int inset = px / 6;
    p.drawEllipse(left + t.Col * px + inset, top + t.Row * px + inset, px - 2 * inset, px - 2 * inset);
    p.setRenderHint(QPainter::Antialiasing, false);
  }
  DrawLegend(p, left * 2 + grid_w, top, info, largest);
  return image;
}

bool SaveTracePicture(const ByteGrid& grid, const TracePictureInfo& info, const std::string& path, std::string& error) {
  if (!TracePictureFits(grid.max_col(), grid.max_row(), error)) return false;
  TraceGuiReady();
  const QImage image = DrawTracePicture(grid, info);
  // The image writer does not report a failed write or close of its file,
  // so the picture is encoded in memory and written through a checked output.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG")) {
    error = "cannot draw the picture " + path;
    return false;
  }
  return WriteWholeFile(path, {png.constData(), static_cast<std::size_t>(png.size())}, error);
}

}  // namespace vorlent
