/*
 * Draws a World as a picture, either through a caller's painter with WorldPainter::Paint or into a
 * new image with DrawWorld, which EncodeWorldPicture turns into PNG bytes. Paint lays down the
 * tiles, one tank's route wave, dead tanks, live tanks, bullets, wave marks and the status strip,
 * and hands over to PaintSmall when cells are small on the screen. Tiles and the overlay are kept
 * images, rebuilt when what they were made from changes. Paint fills codes_ first, because the
 * overlay functions and the marks read the grid from it. A layer short of memory leaves its reason
 * in failure_, which makes Paint return false.
 */
#include "shell/world_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>

#include "ai/route_trace.h"
#include "shell/offscreen_gui.h"
#include "shell/offscreen_painting.h"
#include "shell/png_bytes.h"
#include "shell/route_palette.h"
#include "shell/world_colours.h"
#include "shell/world_painter_parts.h"
#include "world/geometry.h"

namespace vorlent {

namespace {

constexpr int kTrackWidth = 4;
constexpr std::int64_t kMostOverlayPixels = 4'000'000;  // a layer's pixels for the wave: beyond, drawn as seen
// Used when the map has no cells but the strip is wanted, so that its text still has some room.
constexpr int kMinStripWidth = 160;

// A wall of tile 5 is ten bricks in four courses of 8 pixels, every other
// course shifted by half a brick.
struct Brick {
  // Offset from the cell's top left corner and width, in game pixels; the height is 8 for every
  // brick.
  int x, y, w;
};
// The order counts: the masks below name bricks by their index here, 0 and 1 in the top course, 2
// to 4 in the next, then 5 and 6, then 7 to 9.
constexpr std::array<Brick, 10> kBricks{{{0, 0, 16},
                                         {16, 0, 16},
                                         {0, 8, 8},
                                         {8, 8, 16},
                                         {24, 8, 8},
                                         {0, 16, 16},
                                         {16, 16, 16},
                                         {0, 24, 8},
                                         {8, 24, 16},
                                         {24, 24, 8}}};
// Bricks already knocked out at 6 and at 7 (bit k: brick k missing).
constexpr int kMissingAt6 = (1 << 3) | (1 << 6);
// Builds on the mask for 6, so a brick once knocked out stays out; only bricks 1, 2, 5 and 7 are
// left.
constexpr int kMissingAt7 = kMissingAt6 | (1 << 0) | (1 << 4) | (1 << 8) | (1 << 9);

// A negative map size counts as 0, so the sizes worked out from these two are not negative either.
int WorldWidth(const World& world) { return std::max<int>(world.MapWidth, 0) * kTilePixels; }
int WorldHeight(const World& world) { return std::max<int>(world.MapHeight, 0) * kTilePixels; }

// Light edges come first and dark ones last, so the dark ones win in the top right and bottom left
// corners. QRect::bottom() is the last row inside, so bottom() - 1 with height 2 fills the last
// two rows: 30 and 31 of a 32-pixel cell at 0.
void Bevel(QPainter& p, const QRect& cell, const QColor& base) {
  p.fillRect(cell, base);
  p.fillRect(cell.x(), cell.y(), cell.width(), 2, base.lighter(130));
  p.fillRect(cell.x(), cell.y(), 2, cell.height(), base.lighter(130));
  p.fillRect(cell.x(), cell.bottom() - 1, cell.width(), 2, base.darker(140));
  p.fillRect(cell.right() - 1, cell.y(), 2, cell.height(), base.darker(140));
}

void DrawBricks(QPainter& p, const QRect& cell, std::uint8_t tile) {
  const int wear = tile - kFirstBrickTile;  // bullets taken: 0, 1 or 2
  // A tile of 6 gives wear 1, whose mask has bits 3 and 6 set: the bricks at (8, 8) and (16, 16)
  // are gone.
  const int missing = wear == 0 ? 0 : wear == 1 ? kMissingAt6 : kMissingAt7;
  p.fillRect(cell, kMortar);
  for (std::size_t k = 0; k < kBricks.size(); ++k) {
    const Brick& b = kBricks[k];
    const QRect brick(cell.x() + b.x, cell.y() + b.y, b.w, 8);
    if ((missing >> k) & 1) {
      p.fillRect(brick, kFloor);  // knocked out: the floor shows through
    } else {
      // One pixel less on each side lets the mortar show, two pixels wide between neighbouring
      // bricks.
      p.fillRect(brick.adjusted(1, 1, -1, -1), kBrick);
    }
  }
  if (wear >= 1) {
    // Cracks, more of them the more bullets the wall has taken.
    p.setPen(QPen(kBrick.darker(220), 1));
    p.drawLine(cell.x() + 4, cell.y() + 2, cell.x() + 12, cell.y() + 13);
    if (wear == 2) p.drawLine(cell.x() + 27, cell.y() + 17, cell.x() + 18, cell.y() + 30);
  }
}

// Codes that neither block nor stop bullets besides 0: a tinted floor that
// carries its code.
void DrawOtherFloor(QPainter& p, const QRect& cell, std::uint8_t tile) {
  // Steps of 47 degrees keep neighbouring codes apart in hue; code 100, for instance, gives 4700 %
  // 360 = 20.
  const QColor tint = QColor::fromHsv((tile * 47) % 360, 70, 225);
  p.fillRect(cell, tint);
  p.setPen(tint.darker(250));
  p.drawText(cell.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(tile));
}

// Takes a pointer so that a cell the map does not hold (null) stays distinct from tile 0, the
// plain floor. Other floor codes are written in whatever font the painter has, so the caller sets
// it.
void DrawTile(QPainter& p, const QRect& cell, const std::uint8_t* tile) {
  if (tile == nullptr) {
    p.fillRect(cell, kNoTile);
    return;
  }
  switch (*tile) {
    case 0:
      p.fillRect(cell, kFloor);
      // Only the top and left edges get a line; with all four, lines of neighbouring cells would
      // lie side by side and look double.
      p.fillRect(cell.x(), cell.y(), cell.width(), 1, kFloorLine);
      p.fillRect(cell.x(), cell.y(), 1, cell.height(), kFloorLine);
      break;
    case kStoneTile: Bevel(p, cell, kStone); break;
    case kHardWallTile:
      Bevel(p, cell, kSteel);
      // A pen would add a pixel to the width and height of drawRect, making the 2 x 2 marks
      // larger.
      p.setPen(Qt::NoPen);
      p.setBrush(kSteel.lighter(170));
      for (const QPoint corner : {QPoint(6, 6), QPoint(24, 6), QPoint(6, 24), QPoint(24, 24)})
        p.drawRect(cell.x() + corner.x(), cell.y() + corner.y(), 2, 2);
      break;
    default:
      if (IsBreakableTile(*tile)) {
        DrawBricks(p, cell, *tile);
      } else {
        DrawOtherFloor(p, cell, *tile);
      }
      break;
  }
}

// The half of the box behind the centre, where the index goes: the pixel
// column or row of the centre stays the body's colour.
QRect RearHalf(const Tank& tank) {
  const int x = tank.X, y = tank.Y;
  switch (tank.Direction) {
    case kRight: return QRect(x - kTankHalfBox + 1, y - 9, 13, 19);
    // Covers columns x + 1 to x + 13, so column x keeps the body's colour.
    case kLeft: return QRect(x + 1, y - 9, 13, 19);
    case kDown: return QRect(x - 9, y - kTankHalfBox + 1, 19, 13);
    case kUp: return QRect(x - 9, y + 1, 19, 13);
    // A direction outside the four gets the same place as kRight, though DrawLiveTank then draws
    // no barrel.
    default: return QRect(x - kTankHalfBox + 1, y - 9, 13, 19);
  }
}

// Draws in game pixels around the tank's centre, back to front: body, tracks, barrel, index, ring.
// The index uses the painter's current font, which the caller must have set.
void DrawLiveTank(QPainter& p, const Tank& tank, int index) {
  const QColor body = TeamColour(tank.Team);
  const QRect box(tank.X - kTankHalfBox, tank.Y - kTankHalfBox, kTankBoxSide, kTankBoxSide);
  p.fillRect(box, body);
  // Tracks along the sides parallel to the facing, and the barrel ahead.
  const bool across = tank.Direction == kRight || tank.Direction == kLeft;
  const QColor track = body.darker(190);
  if (across) {
    p.fillRect(box.x(), box.y(), kTankBoxSide, kTrackWidth, track);
    // bottom() is the last row inside the box, so the + 1 makes the track end exactly on it: with
    // a width of 4 it covers bottom() - 3 to bottom().
    p.fillRect(box.x(), box.bottom() - kTrackWidth + 1, kTankBoxSide, kTrackWidth, track);
  } else {
    p.fillRect(box.x(), box.y(), kTrackWidth, kTankBoxSide, track);
    p.fillRect(box.right() - kTrackWidth + 1, box.y(), kTrackWidth, kTankBoxSide, track);
  }
  switch (tank.Direction) {
    // Covers X + 4 to X + 19, and the left barrel X - 19 to X - 4, so the two are mirror images
    // about the centre.
    case kRight: p.fillRect(tank.X + 4, tank.Y - 2, 16, 4, kBarrel); break;
    case kLeft: p.fillRect(tank.X - 19, tank.Y - 2, 16, 4, kBarrel); break;
    case kDown: p.fillRect(tank.X - 2, tank.Y + 4, 4, 16, kBarrel); break;
    case kUp: p.fillRect(tank.X - 2, tank.Y - 19, 4, 16, kBarrel); break;
    default: break;  // no facing to show
  }
  // Picks the readable text colour from the HSL lightness, the mean of the largest and smallest
  // component: grey 128 gives 0.50 and white text, team 7 (227, 119, 194) gives 0.68 and black.
  p.setPen(body.lightnessF() > 0.55 ? Qt::black : Qt::white);
  p.drawText(RearHalf(tank), Qt::AlignCenter, QString::number(index));
  if (tank.Timers.at_unchecked(1) != 0) {
    // Spawn protection: a dashed ring just outside the box.
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // drawRect's one-pixel outline reaches one pixel past the rectangle on the right and bottom,
    // hence 1 there against 2 on the left and top; the gap to the box is then one pixel on every
    // side.
    p.drawRect(box.adjusted(-2, -2, 1, 1));
  }
}

}  // namespace

// Tells an unused slot from a dead tank: Paint skips it, or unused slots would pile up as ghosts
// at (0, 0). One non-zero field among these is enough for a dead tank to be drawn.
bool NeverSetUp(const Tank& t) {
  return t.Alive == 0 && t.X == 0 && t.Y == 0 && t.Team == 0 && t.RespawnTimer == 0 && t.SpawnX == 0 && t.SpawnY == 0 &&
         t.Frags == 0;
}

namespace {

// A dead tank where it stands, faint, with the frames to its next respawn
// attempt.
void DrawDeadTank(QPainter& p, const Tank& tank) {
  QColor ghost = TeamColour(tank.Team);
  ghost.setAlpha(70);
  const QRect box(tank.X - kTankHalfBox, tank.Y - kTankHalfBox, kTankBoxSide, kTankBoxSide);
  p.fillRect(box, ghost);
  p.setPen(QPen(TeamColour(tank.Team).darker(150), 1, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  // The outline adds a pixel on the right and bottom, so the rectangle is made one smaller to stay
  // within the box.
  p.drawRect(box.adjusted(0, 0, -1, -1));
  p.setPen(Qt::black);
  p.drawText(box, Qt::AlignCenter, QString::number(tank.RespawnTimer));
}

void DrawBullet(QPainter& p, const Bullet& b) {
  p.setPen(QPen(QColor(40, 30, 0), 1));
  if (b.Weapon == 1) {
    // A short trail behind shows the flight direction.
    const int dx = b.Direction == kRight ? -1 : b.Direction == kLeft ? 1 : 0;
    const int dy = b.Direction == kDown ? -1 : b.Direction == kUp ? 1 : 0;
    // The two corners are both included: flying right gives X - 9 to X - 3 on row Y. Flying left
    // or up puts the corners in reverse order, which normalized() puts right. With no known
    // direction both corners fall on the centre, under the disc drawn next.
    p.fillRect(QRect(QPoint(b.X + dx * 9, b.Y + dy * 9), QPoint(b.X + dx * 3, b.Y + dy * 3)).normalized(),
               kBulletOne.darker(130));
    p.setBrush(kBulletOne);
    p.drawEllipse(b.X - 3, b.Y - 3, 6, 6);
  } else if (b.Weapon == 2) {
    // Weapon 2 never moves: a diamond where it was placed.
    const QPoint diamond[4] = {{b.X, b.Y - 5}, {b.X + 5, b.Y}, {b.X, b.Y + 5}, {b.X - 5, b.Y}};
    p.setBrush(kBulletTwo);
    p.drawPolygon(diamond, 4);
  } else {
    p.setBrush(kBulletOther);
    p.drawRect(b.X - 3, b.Y - 3, 6, 6);
  }
}

// A distance's digits on its square, dark on a light colour.
void DrawDistance(QPainter& p, const QRect& square, std::uint8_t code, const QColor& colour) {
  // Lightness takes no account of alpha, so the choice rests on the pure colour although the
  // square itself is drawn translucent.
  p.setPen(colour.lightnessF() > 0.5 ? Qt::black : Qt::white);
  p.drawText(square, Qt::AlignCenter, QString::number(code));
}

}  // namespace

// The radius is in the painter's own units, while the pens are cosmetic and keep their width in
// screen pixels at any zoom. The dark circle of 5 under the ring of 3 leaves a rim of one pixel on
// both sides, so the mark shows on light and dark ground alike. The painter's state is restored at
// the end.
void DrawWaveMark(QPainter& p, QPointF centre, double radius, bool target) {
  p.save();
  // Smooth only where a ring is large enough to show it.
  p.setRenderHint(QPainter::Antialiasing, radius * p.worldTransform().m11() >= 10);
  p.setBrush(Qt::NoBrush);
  QPen edge(QColor(0, 0, 0, 200), 5);
  edge.setCosmetic(true);
  p.setPen(edge);
  p.drawEllipse(centre, radius, radius);
  QPen ring(WaveMarkColour(target), 3);
  ring.setCosmetic(true);
  p.setPen(ring);
  p.drawEllipse(centre, radius, radius);
  if (target) {
    // A dot in the middle: a target, not a tank's ring.
    p.setPen(edge);
    p.drawPoint(centre);
    p.setPen(ring);
    p.drawPoint(centre);
  }
  p.restore();
}

// `codes` must hold one byte per map cell, column by column, as OverlayCodes builds it: on a map
// 10 high, column 2 row 1 is byte 10. Paint's radius comes to at least 6 pixels on the screen; at
// zoom 0.5 that is 12 game pixels.
void DrawWaveMarks(QPainter& p, const World& world, const std::string& codes, double radius) {
  std::size_t k = 0;
  for (std::int32_t c = 1; c <= world.MapWidth; ++c) {
    for (std::int32_t r = 1; r <= world.MapHeight; ++r) {
      // k moves on before the cell may be skipped, so codes and cells stay in step.
      const auto code = static_cast<std::uint8_t>(codes[k++]);
      if (code != kGridTarget && code != kGridTank) continue;
      const QPointF centre(CellStart(c) + kTilePixels / 2.0, CellStart(r) + kTilePixels / 2.0);
      DrawWaveMark(p, centre, radius, code == kGridTarget);
    }
  }
}

// Tries ever shorter wordings and returns the first that fits `width`. For frame 120, tank 3 and
// no status these are "frame 120  wave of tank 3", "frame 120  wave 3", "frame 120" and "120".
// `metrics` must belong to the font the text is drawn in, and a route_tank of 0 means no wave is
// mentioned.
QString WorldStripText(const World& world, const WorldPictureOptions& options, const QFontMetrics& metrics, int width) {
  const QString frame = "frame " + QString::number(options.frame);
  const QString status = options.status.empty() ? QString() : "  " + QString::fromStdString(options.status);
  QString wave, short_wave;
  if (options.route_tank != 0) {
    const QString tank = QString::number(options.route_tank);
    const bool traced =
        world.RouteTable.InRange(options.route_tank) && world.RouteTable.at_unchecked(options.route_tank).Grid.exists();
    wave = traced ? "  wave of tank " + tank : "  tank " + tank + " not traced";
    short_wave = traced ? "  wave " + tank : "  " + tank + " not traced";
  }
  QString short_status = status;
  short_status.replace("run-time error", "error");
  const QString number = QString::number(options.frame);
  for (const QString& text : {frame + wave + status, frame + status + short_wave, frame + status, frame + short_status,
                              number + short_status}) {
    if (metrics.horizontalAdvance(text) <= width) return text;
  }
  // Not even the shortest wording fits, so its end gives way to an ellipsis and the frame number
  // stays in front.
  return metrics.elidedText(number + short_status, Qt::ElideRight, width);
}

// Expects a painter scaled to game pixels, with the strip's font already set, since the text is
// measured with that font.
void DrawStrip(QPainter& p, const World& world, const WorldPictureOptions& options, int width) {
  const QRect strip(0, WorldHeight(world), width, kStatusStripPixels);
  p.fillRect(strip, kStrip);
  const QRect text_box = strip.adjusted(4, 0, -2, 0);
  p.setPen(kStripText);
  p.drawText(text_box, Qt::AlignLeft | Qt::AlignVCenter,
             WorldStripText(world, options, p.fontMetrics(), text_box.width()));
}

namespace {

QFont PixelFont(int pixels, bool bold) {
  QFont font;
  // Sized in pixels, not points, so that digits keep their proportion to a cell whatever the
  // screen's dots per inch.
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The grid's cells of columns 1..MapWidth and rows 1..MapHeight, as bytes:
// what the overlay shows, and what tells it apart from the last one.
std::string OverlayCodes(const World& world, const ByteGrid& grid) {
  std::string codes;
  codes.reserve(static_cast<std::size_t>(std::max<int>(world.MapWidth, 0)) * std::max<int>(world.MapHeight, 0));
  // Both limits must hold before whole columns are copied; a smaller grid would be read past its
  // end and takes the checked loop below instead.
  if (grid.max_col() >= world.MapWidth && grid.max_row() >= world.MapHeight) {
    // The usual grid, as large as the map: a column at a time.
    for (std::int32_t c = 1; c <= world.MapWidth; ++c) {
      // The grid lies in memory column after column, `stride` bytes apart. The first byte of a
      // column is row 0, the border, so copying starts one byte further on.
      const std::uint8_t* column = grid.data() + static_cast<std::size_t>(c) * grid.stride();
      codes.append(reinterpret_cast<const char*>(column + 1), static_cast<std::size_t>(world.MapHeight));
    }
    return codes;
  }
  for (std::int32_t c = 1; c <= world.MapWidth; ++c) {
    for (std::int32_t r = 1; r <= world.MapHeight; ++r) {
      const std::uint8_t* code = grid.Find(c, r);
      // A cell the grid does not hold counts as a wall, which the overlay leaves undrawn.
      codes.push_back(static_cast<char>(code != nullptr ? *code : kGridWall));
    }
  }
  return codes;
}

}  // namespace

QColor FloorColour() { return kFloor; }

void PaintTileSample(QPainter& p, const QRect& cell, int code) {
  const auto tile = static_cast<std::uint8_t>(code);
  // The range is checked on the int: cast to a byte, 256 would become 0 and pass for floor, where
  // it should look like a cell the map lacks.
  DrawTile(p, cell, code >= 0 && code <= 255 ? &tile : nullptr);
}

void PaintTankSample(QPainter& p, QPoint centre, i16 team, int index, bool alive, int respawn) {
  Tank tank;
  tank.X = static_cast<i16>(centre.x());
  tank.Y = static_cast<i16>(centre.y());
  tank.Team = team;
  // Clamped before narrowing, so 40000 shows as 32767 and does not wrap to a negative number.
  tank.RespawnTimer = static_cast<i16>(std::clamp(respawn, -32768, 32767));
  if (alive) {
    DrawLiveTank(p, tank, index);
  } else {
    DrawDeadTank(p, tank);
  }
}

void PaintProtectedTankSample(QPainter& p, QPoint centre, i16 team, int index) {
  Tank tank;
  tank.X = static_cast<i16>(centre.x());
  tank.Y = static_cast<i16>(centre.y());
  tank.Team = team;
  // Any non-zero value makes DrawLiveTank add the dashed ring.
  tank.Timers.at_unchecked(1) = 1;
  DrawLiveTank(p, tank, index);
}

QColor WaveMarkColour(bool target) { return target ? kRouteTargetColour : kRouteTankColour; }

void PaintWaveMarkSample(QPainter& p, QPoint centre, bool target) {
  DrawWaveMark(p, QPointF(centre), kTilePixels / 2.0 - 2, target);
}

// The side shrinks with the zoom but stops at kLeastTankPixels, so a tank does not vanish on a
// view from far out.
double TankScreenSide(double zoom) { return std::max<double>(kTankBoxSide * zoom, kLeastTankPixels); }

void PaintBulletSample(QPainter& p, QPoint centre, i16 weapon) {
  Bullet bullet;
  bullet.X = static_cast<i16>(centre.x());
  bullet.Y = static_cast<i16>(centre.y());
  bullet.Weapon = weapon;
  bullet.Direction = kRight;
  DrawBullet(p, bullet);
}

QColor TeamColour(i16 team) {
  // In C++ the remainder of a negative number is negative or zero, so 12 is added and the
  // remainder taken again: team -1 gives entry 11, team 13 entry 1.
  const auto& rgb = kTeams[static_cast<std::size_t>(((team % 12) + 12) % 12)];
  return QColor(rgb[0], rgb[1], rgb[2]);
}

QSize WorldPictureSize(const World& world, const WorldPictureOptions& options) {
  const bool empty = world.MapWidth <= 0 || world.MapHeight <= 0;
  const int width = !empty ? WorldWidth(world) : options.strip ? kMinStripWidth : 0;
  const int height = WorldHeight(world) + (options.strip ? kStatusStripPixels : 0);
  return QSize(width * options.scale, height * options.scale);
}

// An empty string means the picture can be made. Call it before working out the picture's size,
// whose int products rely on these limits.
std::string WorldPictureRefusal(const World& world, const WorldPictureOptions& options) {
  if (options.scale < 1 || options.scale > kMaxWorldScale)
    return "the scale must be 1.." + std::to_string(kMaxWorldScale);
  // Dividing the limit does the same as multiplying each side by the scale, without large
  // products. The test above has already ruled out a scale of 0.
  const std::int64_t limit = kMaxWorldPicturePixels / options.scale;
  if (std::int64_t{std::max<int>(world.MapWidth, 0)} * kTilePixels > limit ||
      std::int64_t{std::max<int>(world.MapHeight, 0)} * kTilePixels + (options.strip ? kStatusStripPixels : 0) >
          limit) {
    return "the map is too large for a picture (at most " + std::to_string(kMaxWorldPicturePixels) + " pixels a side)";
  }
  return "";
}

// Returns false when the kept image still fits the size, scale and map revision, and true when it
// was replaced, even if drawing then failed; the failure is found in failure_.
bool WorldPainter::RefreshTiles(const World& world, int scale) {
  const QSize size(WorldWidth(world) * scale, WorldHeight(world) * scale);
  if (tiles_.size() == size && tiles_revision_ == world.Map.revision() && tiles_scale_ == scale) return false;
  tiles_ = QImage(size, QImage::Format_RGB32);
  // The key is stored before anything is drawn; NoteFailure spoils it again if the drawing cannot
  // begin.
  tiles_revision_ = world.Map.revision();
  tiles_scale_ = scale;
  // An empty map has nothing to draw, and its null image would otherwise be reported as lack of
  // memory.
  if (size.isEmpty()) return true;
  QPainter p;
  std::string reason;
  if (!BeginPicture(p, tiles_, size.width(), size.height(), reason)) {
    NoteFailure(reason);
    return true;
  }
  p.scale(scale, scale);
  p.setFont(PixelFont(9, false));
  for (std::int32_t c = 1; c <= world.MapWidth; ++c) {
    for (std::int32_t r = 1; r <= world.MapHeight; ++r) {
      const QRect cell(CellStart(c), CellStart(r), kTilePixels, kTilePixels);
      DrawTile(p, cell, world.Map.Find(c, r));
    }
  }
  return true;
}

// Needs codes_ filled for the current paint and a route_tank whose grid exists, as the access here
// is unchecked. The layer is compared by the codes themselves, so a new wave with the same result
// costs no redrawing.
bool WorldPainter::RefreshOverlay(const World& world, const WorldPictureOptions& options, bool digits) {
  const ByteGrid& grid = world.RouteTable.at_unchecked(options.route_tank).Grid;
  const QSize size(WorldWidth(world) * options.scale, WorldHeight(world) * options.scale);
  if (overlay_.size() == size && overlay_scale_ == options.scale && overlay_digits_ == digits &&
      overlay_codes_ == codes_)
    return false;
  overlay_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  overlay_scale_ = options.scale;
  overlay_digits_ = digits;
  overlay_codes_ = codes_;
  if (size.isEmpty()) return true;
  QPainter p;
  std::string reason;
  if (!BeginPicture(p, overlay_, size.width(), size.height(), reason)) {
    NoteFailure(reason);
    return true;
  }
  // A new QImage holds undefined pixels, and those of the wall cells are never painted.
  overlay_.fill(Qt::transparent);
  p.scale(options.scale, options.scale);
  // Plain and smaller than a tank's bold index, so that a distance does not
  // read as a tank.
  p.setFont(PixelFont(9, false));
  const int largest = LargestRouteDistance(grid);
  std::size_t k = 0;
  for (std::int32_t c = 1; c <= world.MapWidth; ++c) {
    for (std::int32_t r = 1; r <= world.MapHeight; ++r) {
      const auto code = static_cast<std::uint8_t>(overlay_codes_[k++]);
      if (code == kGridWall) continue;  // walls keep their own look
      QColor colour = RouteCodeColour(code, largest);
      // Leaves a rim of 3 pixels on each side, so the tile below can still be recognised.
      const QRect square(CellStart(c) + 3, CellStart(r) + 3, kTilePixels - 6, kTilePixels - 6);
      colour.setAlpha(190);
      p.fillRect(square, colour);
      if (digits && IsGridDistance(code)) DrawDistance(p, square, code, colour);
    }
  }
  return true;
}

// Draws only the cells in sight, straight onto the screen, so its cost follows the view and not
// the map. `shown` is divided by the zoom to get game pixels and rounded outwards, so cells cut by
// the edge are included; an empty `shown` means the whole map.
void WorldPainter::DrawShownOverlay(QPainter& p, const World& world, const WorldPictureOptions& options, double zoom) {
  p.save();
  p.scale(options.scale, options.scale);
  const QRect all(0, 0, WorldWidth(world), WorldHeight(world));
  // Game pixels of the part on the screen (its device pixels over the zoom).
  const QRect seen = options.shown.isEmpty() ? all
                                             : QRectF(options.shown.x() / zoom, options.shown.y() / zoom,
                                                      options.shown.width() / zoom, options.shown.height() / zoom)
                                                   .toAlignedRect()
                                                   .intersected(all);
  p.setFont(PixelFont(9, false));
  int largest = 0;
  // Looks at the whole map's codes, not just the visible ones; otherwise the colours would change
  // while scrolling.
  for (const char code : codes_) {
    // The mask undoes a signed char: a distance of 200 is stored as -56 there and becomes 200
    // again.
    if (IsGridDistance(static_cast<std::uint8_t>(code))) largest = std::max(largest, code & 0xff);
  }
  const int first_col = FloorCell(seen.left()), last_col = std::min<int>(FloorCell(seen.right()), world.MapWidth);
  const int first_row = FloorCell(seen.top()), last_row = std::min<int>(FloorCell(seen.bottom()), world.MapHeight);
  for (int c = std::max(first_col, 1); c <= last_col; ++c) {
    for (int r = std::max(first_row, 1); r <= last_row; ++r) {
      const auto code = static_cast<std::uint8_t>(
          codes_[static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(world.MapHeight) + (r - 1)]);
      if (code == kGridWall) continue;  // walls keep their own look
      const QRect square(CellStart(c) + 3, CellStart(r) + 3, kTilePixels - 6, kTilePixels - 6);
      QColor colour = RouteCodeColour(code, largest);
      colour.setAlpha(190);
      p.fillRect(square, colour);
      if (IsGridDistance(code)) DrawDistance(p, square, code, colour);
    }
  }
  p.restore();
}

// The first reason is kept, as later failures in the same paint add little. Both cache keys are
// spoiled because the new image already has the right size and would otherwise pass as up to date.
void WorldPainter::NoteFailure(const std::string& reason) {
  if (failure_.empty()) failure_ = reason;
  // Drawn again on the next paint, when memory may be there.
  tiles_revision_ = ~std::uint64_t{0};
  overlay_codes_.clear();
}

// Leaves the caller's painter state as it was. On false, the layers that could be drawn are still
// there and failure() gives the reason.
bool WorldPainter::Paint(QPainter& p, const World& world, const WorldPictureOptions& options) {
  failure_.clear();
  const bool wave =
      world.RouteTable.InRange(options.route_tank) && world.RouteTable.at_unchecked(options.route_tank).Grid.exists();
  codes_ = wave ? OverlayCodes(world, world.RouteTable.at_unchecked(options.route_tank).Grid) : std::string();
  // Screen pixels per game pixel: the scale times what the caller's
  // transform makes of it.
  const double zoom = p.worldTransform().m11() * options.scale;
  if (zoom * kTilePixels < kSmallCellPixels) {
    PaintSmall(p, world, options, zoom);
    return failure_.empty();
  }
  const QSize size = WorldPictureSize(world, options);
  RefreshTiles(world, options.scale);
  p.save();
  // Covers what the tiles do not: the strip's area, and all of the picture when the map is empty.
  p.fillRect(QRect(QPoint(0, 0), size), kStrip);
  p.drawImage(0, 0, tiles_);
  // On a large map an overlay layer would take hundreds of megabytes and
  // as many milliseconds for every new wave, and one smaller than the
  // screen's scale would show blocky digits: the cells in sight are then
  // drawn on the screen each time.
  const bool enlarged = zoom > options.scale + 1e-6;
  // Computed in 64 bits. With 32-pixel cells at scale 1, a map of 62 x 62 cells (1984 pixels a
  // side) stays below the limit and one of 63 x 63 exceeds it.
  const bool large =
      std::int64_t{WorldWidth(world)} * WorldHeight(world) * options.scale * options.scale > kMostOverlayPixels;
  if (wave && zoom >= kDigitZoom && (enlarged || large)) {
    DrawShownOverlay(p, world, options, zoom);
  } else if (wave && zoom >= kDigitZoom) {
    RefreshOverlay(world, options, true);
    p.drawImage(0, 0, overlay_);
  } else if (wave) {
    // Without digits the wave is one colour a cell: a small image scaled
    // up cell for cell, cheap to make anew for every new wave.
    RefreshWaveCells(world);
    p.save();
    // Smoothing would blend each cell's colour into its neighbours.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(QPoint(0, 0), tiles_.size()), wave_cells_);
    p.restore();
  }
  p.scale(options.scale, options.scale);
  // Keeps tanks, bullets and marks near the edge from spilling onto the strip; it is lifted again
  // before the strip is drawn.
  p.setClipRect(0, 0, WorldWidth(world), WorldHeight(world));
  p.setFont(PixelFont(10, true));
  for (int i = world.TankTable.kLower; i <= world.TankTable.kUpper; ++i) {
    const Tank& tank = world.TankTable.at_unchecked(i);
    if (tank.Alive == 0 && !NeverSetUp(tank)) DrawDeadTank(p, tank);
  }
  // A second pass, so that a live tank covers a dead one standing on the same spot whatever their
  // indices.
  for (int i = world.TankTable.kLower; i <= world.TankTable.kUpper; ++i) {
    const Tank& tank = world.TankTable.at_unchecked(i);
    if (tank.Alive != 0) DrawLiveTank(p, tank, i);
  }
  for (int i = world.BulletTable.kLower; i <= world.BulletTable.kUpper; ++i) {
    const Bullet& bullet = world.BulletTable.at_unchecked(i);
    if (bullet.Active != 0) DrawBullet(p, bullet);
  }
  // Over the tanks: the tank's own cell lies under it, and the target often.
  // Just outside a tank's box, so that the tank shows within.
  if (wave) DrawWaveMarks(p, world, codes_, std::max(kTankHalfBox + 3.0, 6 / zoom));
  p.setClipping(false);
  if (options.strip) {
    p.setFont(PixelFont(12, false));
    // The painter is scaled by now, so the width goes back to game pixels.
    DrawStrip(p, world, options, size.width() / options.scale);
  }
  p.restore();
  return failure_.empty();
}

// Returns a null image on failure, with the reason in `error` unless that is null. The image is
// declared before the painter and so outlives it on every way out.
QImage DrawWorld(const World& world, const WorldPictureOptions& options, std::string* error) {
  const QSize size = WorldPictureSize(world, options);
  QImage image(size, QImage::Format_RGB32);
  QPainter p;
  std::string reason;
  WorldPainter painter;
  if (!BeginPicture(p, image, size.width(), size.height(), reason) || !painter.Paint(p, world, options)) {
    // An empty reason means the painter did begin and Paint failed, so the cause is in the
    // WorldPainter.
    if (error != nullptr) *error = reason.empty() ? painter.failure() : reason;
    return QImage();
  }
  // The painter must let go of the image before it is handed out.
  p.end();
  return image;
}

// The order is binding: the limits come first, then the memory check, since Qt aborts if it cannot
// start, then the application, which the drawing worker needs, and last the picture. On success
// `error` is empty.
bool EncodeWorldPicture(const World& world, const WorldPictureOptions& options, std::string& png, std::string& error) {
  error = WorldPictureRefusal(world, options);
  if (!error.empty()) return false;
  std::string reason;
  QImage image;
  if (RoomToStartQt(reason)) {
    EnsureGuiApplication();
    if (PrepareOffscreenPainting(reason)) image = DrawWorld(world, options, &reason);
  }
  if (!image.isNull() && EncodePng(image, png)) return true;
  // Each earlier step gives a reason when it fails, so an empty one here means the image was drawn
  // and only the encoding failed.
  error = "cannot draw the picture: " + (reason.empty() ? std::string("out of memory while encoding it") : reason);
  return false;
}

}  // namespace vorlent
