// Pictures of the world: tiles, tanks, bullets, optionally one tank's route
// grid, and a status strip with the frame number. One image pixel is one
// game pixel times the scale: cell (c, r) covers x (c - 1) * 32 .. c * 32 - 1
// and y (r - 1) * 32 .. r * 32 - 1, so the world area is MapWidth * 32 x
// MapHeight * 32 at the top left; the strip lies below it.
//
// The detail follows the size a cell has on the screen (the scale times the
// painter's own transform): from kSmallCellPixels down, cells are flat
// colours without lines or digits, the wave is colour only and tanks and
// bullets keep a least size in screen pixels; below kDigitZoom the wave's
// distances are not written and the wave is one colour a cell.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"

class QFontMetrics;
class QPainter;

namespace vorlent {

inline constexpr int kMaxWorldScale = 8;
inline constexpr int kStatusStripPixels = 20;         // game pixels, scaled with the world
inline constexpr int kMaxWorldPicturePixels = 16384;  // per side
inline constexpr double kSmallCellPixels = 8;         // screen pixels a cell: below, the flat picture
inline constexpr double kDigitZoom = 0.6;             // screen pixels per game pixel the wave's digits need
inline constexpr int kLeastTankPixels = 7;            // a tank's least side on the screen
inline constexpr int kLeastBulletPixels = 3;          // a bullet's

struct WorldPictureOptions {
  int scale = 1;           // image pixels per game pixel, 1..kMaxWorldScale
  i16 route_tank = 0;      // 1..12: that tank's route grid over the tiles
  std::int32_t frame = 0;  // shown in the strip
  std::string status;      // more text for the strip, after the frame
  bool strip = true;       // false: the world area alone (a window shows the frame itself)
  QRect shown;             // the part of the target on the screen, in its pixels; empty: all of it
};

// Size of the picture: the world area (at least the strip's own width when
// the map is empty) and the strip below it.
QSize WorldPictureSize(const World& world, const WorldPictureOptions& options);
// Empty when a picture of that size can be made, else the reason.
std::string WorldPictureRefusal(const World& world, const WorldPictureOptions& options);

// The strip's text ("frame N", the wave shown or "tank T not traced" when
// it has no grid, the status), shortened to fit `width` pixels: the longer
// words first, then the wave's part; the frame and the status (a run-time
// error) stay to the last.
QString WorldStripText(const World& world, const WorldPictureOptions& options, const QFontMetrics& metrics, int width);

// Colours the painter uses, for its legend and its tests.
QColor FloorColour();
QColor TeamColour(i16 team);
// Samples for a legend, drawn as in the picture in game pixels: the tile
// `code` (-1: a cell the map does not hold) in a 32 x 32 cell, a tank of
// `team` carrying `index` (alive, or dead with its countdown), a bullet of
// `weapon` flying right.
void PaintTileSample(QPainter& p, const QRect& cell, int code);
void PaintTankSample(QPainter& p, QPoint centre, i16 team, int index, bool alive, int respawn = 60);
// The spawn-protection ring around a live tank's sample, and the marks of the
// wave's target and tank's cell, as the picture draws them over the tanks.
void PaintProtectedTankSample(QPainter& p, QPoint centre, i16 team, int index);
void PaintWaveMarkSample(QPainter& p, QPoint centre, bool target);
QColor WaveMarkColour(bool target);
// The side of a tank's square on the screen at `zoom` screen pixels per
// game pixel: its box, or the least side when that is smaller.
double TankScreenSide(double zoom);
void PaintBulletSample(QPainter& p, QPoint centre, i16 weapon);

// Paints the world. Keeps the tile layer and the route overlay between calls
// and redraws them only when the map or the grid changed, so that a window
// can paint every screen refresh cheaply. Text needs a QGuiApplication.
class WorldPainter {
 public:
  // Paints into `painter` at its origin; the target must be at least
  // WorldPictureSize large. False when a layer could not be drawn (memory
  // ran short; the reason in failure()): the picture is then incomplete.
  bool Paint(QPainter& painter, const World& world, const WorldPictureOptions& options);
  const std::string& failure() const { return failure_; }

 private:
  // Each true when its layer was redrawn.
  bool RefreshTiles(const World& world, int scale);
  bool RefreshOverlay(const World& world, const WorldPictureOptions& options, bool digits);
  // The flat picture: one pixel a cell, the wave blended in.
  void RefreshCells(const World& world, const std::string& codes);
  // The wave alone at one pixel a cell, with the overlay's opacity.
  void RefreshWaveCells(const World& world);
  void PaintSmall(QPainter& p, const World& world, const WorldPictureOptions& options, double zoom);
  // The wave's squares and distances of the cells in sight, at the screen's
  // scale.
  void DrawShownOverlay(QPainter& p, const World& world, const WorldPictureOptions& options, double zoom);
  void NoteFailure(const std::string& reason);

  QImage tiles_;
  std::uint64_t tiles_revision_ = 0;
  int tiles_scale_ = 0;
  QImage overlay_;
  std::string overlay_codes_;  // the grid cells the overlay was drawn from
  int overlay_scale_ = 0;
  bool overlay_digits_ = true;
  QImage cells_;
  std::vector<QRgb> flat_tiles_;  // each cell's tile as one colour, columns first
  std::uint64_t cells_revision_ = 0;
  std::string cells_codes_;  // the grid cells blended into cells_; empty: no wave
  QImage wave_cells_;
  std::string wave_cells_codes_;
  std::string codes_;  // this paint's grid cells (empty without a wave)
  std::string failure_;
};

// A picture of the world (needs a QGuiApplication); a null image when it
// cannot be drawn, with the reason in `error`.
QImage DrawWorld(const World& world, const WorldPictureOptions& options, std::string* error = nullptr);
// Draws the picture as the bytes of a PNG file (the caller writes them, each
// write checked); false with a one-line reason in `error`. Starts an
// offscreen QGuiApplication when none exists.
bool EncodeWorldPicture(const World& world, const WorldPictureOptions& options, std::string& png, std::string& error);

}  // namespace vorlent
