// The flat picture of the world, for cells a few screen pixels wide: one
// colour a cell (the wave blended in, so that showing it costs nothing
// more), no cell lines or digits, and tanks, bullets and the wave's marks at
// a least size in screen pixels so that they stay in sight.
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "ai/route_trace.h"
#include "shell/route_palette.h"
#include "shell/world_colours.h"
#include "shell/world_painter.h"
#include "shell/world_painter_parts.h"
#include "world/geometry.h"

namespace vorlent {

namespace {

// A tile as one colour: what its detailed drawing looks like from afar.
QRgb FlatTileColour(const std::uint8_t* tile) {
  if (tile == nullptr) return kNoTile.rgb();
  switch (*tile) {
    case 0: return kFloor.rgb();
    case kStoneTile: return kStone.rgb();
    case kHardWallTile: return kSteel.rgb();
    default:
      if (IsBreakableTile(*tile)) return kBrick.rgb();
      return QColor::fromHsv((*tile * 47) % 360, 70, 225).rgb();
  }
}

// `over` at the overlay's opacity on `under`.
QRgb Blend(QRgb under, QRgb over) {
  constexpr int kAlpha = 190;  // as the detailed overlay
  auto mix = [](int a, int b) { return (b * kAlpha + a * (255 - kAlpha) + 127) / 255; };
  return qRgb(mix(qRed(under), qRed(over)), mix(qGreen(under), qGreen(over)), mix(qBlue(under), qBlue(over)));
}

// A tank's square on the screen: its box, at least kLeastTankPixels wide.
QRectF TankSquare(const Tank& tank, double zoom) {
  const double side = TankScreenSide(zoom);
  return QRectF(tank.X * zoom - side / 2, tank.Y * zoom - side / 2, side, side);
}

void DrawFlatTank(QPainter& p, const Tank& tank, double zoom) {
  const QColor body = TeamColour(tank.Team);
  const QRectF square = TankSquare(tank, zoom);
  if (tank.Alive == 0) {
    QPen dashed(body.darker(150), 1, Qt::DashLine);
    dashed.setCosmetic(true);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(square);
    return;
  }
  p.setPen(QPen(body.darker(220), 1));
  p.setBrush(body);
  p.drawRect(square);
  // The barrel: a stub from the centre past the side it faces.
  const QPointF centre = square.center();
  const double reach = square.width() / 2 + 2;
  const QPointF ahead = tank.Direction == kRight  ? QPointF(reach, 0)
                        : tank.Direction == kLeft ? QPointF(-reach, 0)
                        : tank.Direction == kDown ? QPointF(0, reach)
                        : tank.Direction == kUp   ? QPointF(0, -reach)
                                                  : QPointF(0, 0);
  if (!ahead.isNull()) {
    p.setPen(QPen(kBarrel, 2));
    p.drawLine(centre, centre + ahead);
  }
  if (tank.Timers.at_unchecked(1) != 0) {
    QPen ring(Qt::white, 1, Qt::DashLine);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawRect(square.adjusted(-2, -2, 2, 2));
  }
}

void DrawFlatBullet(QPainter& p, const Bullet& b, double zoom) {
  const double side = std::max<double>(6 * zoom, kLeastBulletPixels);
  const QColor colour = b.Weapon == 1 ? kBulletOne : b.Weapon == 2 ? kBulletTwo : kBulletOther;
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRect(QRectF(b.X * zoom - side / 2, b.Y * zoom - side / 2, side, side));
}

}  // namespace

namespace {

// Each grid code's colour once: the gradient spans the largest distance.
std::array<QRgb, 256> CodeColours(const std::string& codes) {
  int far = 0;
  for (const char code : codes) {
    const auto value = static_cast<std::uint8_t>(code);
    if (IsGridDistance(value)) far = std::max<int>(far, value);
  }
  std::array<QRgb, 256> palette{};
  for (int code = 0; code < 256; ++code) palette[code] = RouteCodeColour(static_cast<std::uint8_t>(code), far).rgb();
  return palette;
}

}  // namespace

void WorldPainter::RefreshWaveCells(const World& world) {
  const QSize size(std::max<int>(world.MapWidth, 0), std::max<int>(world.MapHeight, 0));
  if (wave_cells_.size() == size && wave_cells_codes_ == codes_) return;
  wave_cells_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  if (wave_cells_.isNull() && !size.isEmpty()) return NoteFailure("out of memory for the wave's cells");
  wave_cells_codes_ = codes_;
  const std::array<QRgb, 256> palette = CodeColours(codes_);
  constexpr int kAlpha = 190;  // as the detailed overlay
  std::array<QRgb, 256> premultiplied{};
  auto pre = [](int v) { return (v * kAlpha + 127) / 255; };
  for (int code = 0; code < 256; ++code) {
    const QRgb colour = palette[code];
    premultiplied[code] =
        code == kGridWall ? 0 : qRgba(pre(qRed(colour)), pre(qGreen(colour)), pre(qBlue(colour)), kAlpha);
  }
  const auto height = static_cast<std::size_t>(size.height());
  for (std::size_t r = 0; r < height; ++r) {
    auto* pixels = reinterpret_cast<QRgb*>(wave_cells_.scanLine(static_cast<int>(r)));
    for (std::size_t c = 0, k = r; c < static_cast<std::size_t>(size.width()); ++c, k += height)
      pixels[c] = premultiplied[static_cast<std::uint8_t>(codes_[k])];
  }
}

void WorldPainter::RefreshCells(const World& world, const std::string& codes) {
  const QSize size(std::max<int>(world.MapWidth, 0), std::max<int>(world.MapHeight, 0));
  const bool new_map = cells_.size() != size || cells_revision_ != world.Map.revision();
  if (!new_map && cells_codes_ == codes) return;
  if (new_map) {
    cells_ = QImage(size, QImage::Format_RGB32);
    if (cells_.isNull() && !size.isEmpty()) return NoteFailure("out of memory for the picture's cells");
    cells_revision_ = world.Map.revision();
    flat_tiles_.clear();
    for (int c = 1; c <= size.width(); ++c)
      for (int r = 1; r <= size.height(); ++r) flat_tiles_.push_back(FlatTileColour(world.Map.Find(c, r)));
  }
  cells_codes_ = codes;
  const std::array<QRgb, 256> palette = codes.empty() ? std::array<QRgb, 256>{} : CodeColours(codes);
  // Most cells are floor: its blends once.
  std::array<QRgb, 256> on_floor{};
  for (int code = 0; code < 256; ++code) on_floor[code] = Blend(kFloor.rgb(), palette[code]);
  const QRgb floor = kFloor.rgb();
  const auto height = static_cast<std::size_t>(size.height());
  // Row by row through the image; the cells are kept columns first.
  for (std::size_t r = 0; r < height; ++r) {
    auto* pixels = reinterpret_cast<QRgb*>(cells_.scanLine(static_cast<int>(r)));
    for (std::size_t c = 0, k = r; c < static_cast<std::size_t>(size.width()); ++c, k += height) {
      QRgb colour = flat_tiles_[k];
      if (!codes.empty()) {
        const auto code = static_cast<std::uint8_t>(codes[k]);
        if (code != kGridWall) colour = colour == floor ? on_floor[code] : Blend(colour, palette[code]);
      }
      pixels[c] = colour;
    }
  }
}

void WorldPainter::PaintSmall(QPainter& p, const World& world, const WorldPictureOptions& options, double zoom) {
  RefreshCells(world, codes_);
  p.save();
  // Screen pixels from here on, from the picture's origin.
  const QTransform caller = p.worldTransform();
  p.setWorldTransform(QTransform::fromTranslate(caller.dx(), caller.dy()));
  const QRectF area(0, 0, std::max<int>(world.MapWidth, 0) * kTilePixels * zoom,
                    std::max<int>(world.MapHeight, 0) * kTilePixels * zoom);
  // Sharp cell edges: each cell is a block of its colour.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (!cells_.isNull()) p.drawImage(area, cells_);
  p.setClipRect(area);
  for (int i = world.TankTable.kLower; i <= world.TankTable.kUpper; ++i) {
    const Tank& tank = world.TankTable.at_unchecked(i);
    if (tank.Alive == 0 && !NeverSetUp(tank)) DrawFlatTank(p, tank, zoom);
  }
  for (int i = world.TankTable.kLower; i <= world.TankTable.kUpper; ++i) {
    const Tank& tank = world.TankTable.at_unchecked(i);
    if (tank.Alive != 0) DrawFlatTank(p, tank, zoom);
  }
  for (int i = world.BulletTable.kLower; i <= world.BulletTable.kUpper; ++i) {
    const Bullet& bullet = world.BulletTable.at_unchecked(i);
    if (bullet.Active != 0) DrawFlatBullet(p, bullet, zoom);
  }
  if (!codes_.empty()) {
    // Game pixels again for the marks, whose pens keep their screen width.
    p.scale(zoom, zoom);
    DrawWaveMarks(p, world, codes_, (TankScreenSide(zoom) / 2 + 3) / zoom);
  }
  p.setClipping(false);
  p.restore();
  if (options.strip) {
    // The strip at the caller's scale, below the world area.
    p.save();
    p.scale(options.scale, options.scale);
    DrawStrip(p, world, options, WorldPictureSize(world, options).width() / options.scale);
    p.restore();
  }
}

}  // namespace vorlent
