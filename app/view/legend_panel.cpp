#include "app/view/legend_panel.h"

#include <QPainter>
#include <array>
#include <vector>

#include "ai/route_trace.h"
#include "shell/route_palette.h"
#include "shell/world_painter.h"
#include "world/geometry.h"

namespace vorlent {

namespace {

constexpr int kRow = 18;     // one line
constexpr int kSample = 16;  // a sample's side: a cell at half size
constexpr int kPad = 6;
constexpr int kWaveBands = 8;  // rows of the wave's colour bar

struct TileRow {
  int code;  // the sample's tile; -1 for a cell outside the map
  QString what;
};

// What a tile does to tanks and bullets, by the tile rules.
QString TileEffect(std::uint8_t tile) {
  if (IsBreakableTile(tile)) {
    const std::uint8_t worn = ShotTile(tile);
    return IsBreakableTile(worn) ? "shot to " + QString::number(worn) : QString("then ") + TileClassName(worn);
  }
  if (StopsBullets(tile)) return "stops bullets";
  if (IsBlockingTile(tile)) return "stops tanks";
  return QString();
}

QString TileLine(std::uint8_t tile, const QString& codes) {
  return codes + " " + TileClassName(tile) + ": " + TileEffect(tile);
}

// One row per look: plain floor, each wall, the worn bricks together, the
// floor values beyond the walls, and beyond the map.
const std::vector<TileRow>& TileRows() {
  static const std::vector<TileRow> rows{
      {0, QString("0 %1 (1, %2 alike)").arg(TileClassName(0)).arg(kStoneTile - 1)},
      {kStoneTile, TileLine(kStoneTile, QString::number(kStoneTile))},
      {kHardWallTile, TileLine(kHardWallTile, QString::number(kHardWallTile))},
      {kFirstBrickTile, TileLine(kFirstBrickTile, QString::number(kFirstBrickTile))},
      {kLastBrickTile, TileLine(kLastBrickTile, QString("%1, %2").arg(kFirstBrickTile + 1).arg(kLastBrickTile))},
      {kLastBrickTile + 2, QString("%1-255 other %2").arg(kLastBrickTile + 1).arg(TileClassName(kLastBrickTile + 1))},
      {-1, "outside the map"}};
  return rows;
}

constexpr int kFontPixels = 12;
constexpr int kTextX = kPad + kSample + 8;      // where a line's text starts
constexpr int kLeastWidth = 8 * 18 + 2 * kPad;  // room for the wave's bar

// The fixed texts beside samples and the headings, each drawn where the
// legend paints it and measured for the legend's width.
constexpr const char* kWeaponOne = "weapon 1, trail behind";
constexpr const char* kWeaponTwo = "weapon 2, stays put";
constexpr const char* kProtected = "spawn protection";
constexpr const char* kDead = "dead: frames to respawn";
constexpr const char* kWaveTarget = "the wave's target";
constexpr const char* kWaveTank = "the wave's tank (its cell)";
constexpr const char* kNotReached = "not reached";
constexpr const char* kNoWaveHeading = "Wave (F9 or click a tank)";
constexpr const char* kWaveHeading = "Wave of tank ";  // and the tank's number
constexpr const char* kTanksHeading = "Tanks (colour: team)";
constexpr const char* kMarksHeading = "Marks over the tanks";
constexpr std::array<const char*, 10> kOtherTexts{kWeaponOne,    kWeaponTwo,   kProtected,  kDead,
                                                  kWaveTarget,   kWaveTank,    kNotReached, kNoWaveHeading,
                                                  kTanksHeading, kMarksHeading};

int Rows() {
  // Five headings, the tiles, twelve tanks, two bullets, four marks, the
  // wave's bar and its "not reached".
  return 5 + static_cast<int>(TileRows().size()) + kTanks + 2 + 4 + 2;
}

// A sample drawn in game pixels into a box of kSample pixels at (x, y).
template <class Draw>
void Sample(QPainter& p, int x, int y, const Draw& draw) {
  // The scale makes kTilePixels units fill kSample pixels; restoring it keeps the captions that
  // follow at their normal size and place.
  p.save();
  p.translate(x, y);
  p.scale(static_cast<double>(kSample) / kTilePixels, static_cast<double>(kSample) / kTilePixels);
  draw();
  p.restore();
}

void Swatch(QPainter& p, int y, const QColor& colour) {
  p.fillRect(kPad, y + 1, kSample, kSample, colour);
  p.setPen(QColor(0, 0, 0, 90));
  // A one-pixel outline covers one pixel more than the given width and height, so the side is
  // reduced by one to stay on the fill.
  p.drawRect(kPad, y + 1, kSample - 1, kSample - 1);
}

}  // namespace

LegendPanel::LegendPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("legend");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(246, 244, 238));
  setPalette(palette);
}

// Only the pointer is kept and update() paints later, so the world must live until another Show
// replaces it. ViewSession::Restart builds a new world object, after which the pointer has to be
// handed over again.
void LegendPanel::Show(const World* world, i16 wave_tank) {
  world_ = world;
  wave_tank_ = wave_tank;
  if (sizeHint() != size()) updateGeometry();
  update();
}

QFont LegendPanel::TextFont() const {
  QFont font = this->font();
  font.setPixelSize(kFontPixels);
  return font;
}

int LegendPanel::TextWidth() const {
  QFont bold = TextFont();
  bold.setBold(true);
  const QFontMetrics plain(TextFont()), heavy(bold);
  int widest = 0;
  for (const TileRow& row : TileRows()) widest = std::max(widest, kTextX + plain.horizontalAdvance(row.what));
  for (const char* text : kOtherTexts) widest = std::max(widest, kTextX + heavy.horizontalAdvance(text));
  widest = std::max(widest, kTextX + heavy.horizontalAdvance(kWaveHeading + QString::number(kTanks)));
  // A tank's line as it is, and as it would be dead, so that the width does
  // not change when one dies.
  for (int i = 1; i <= kTanks && world_ != nullptr; ++i) {
    QString line = TankLine(i);
    if (!line.endsWith("dead")) line += "  dead";
    widest = std::max(widest, kTextX + plain.horizontalAdvance(line));
  }
  widest = std::max(widest, kTextX + plain.horizontalAdvance("12  team 11  frags 99  dead"));
  return std::max(widest + kPad, kLeastWidth);
}

QSize LegendPanel::sizeHint() const { return QSize(TextWidth(), Rows() * (kRow + 2) + 2 * kPad); }

void LegendPanel::Text(QPainter& p, QRect box, const QString& text, bool bold) {
  QFont font = TextFont();
  font.setBold(bold);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(box, Qt::AlignLeft | (bold ? Qt::AlignBottom : Qt::AlignVCenter), text);
  lines_.emplace_back(box, text);
  p.setFont(TextFont());
}

void LegendPanel::Heading(QPainter& p, int& y, const QString& text) {
  Text(p, QRect(kPad, y, width() - 2 * kPad, kRow), text, true);
  y += kRow + 2;
}

void LegendPanel::Line(QPainter& p, int y, const QString& text) {
  Text(p, QRect(kTextX, y, width() - kTextX - kPad, kRow), text);
}

QString LegendPanel::TankLine(int tank) const {
  if (world_ == nullptr || !world_->TankTable.InRange(tank)) return QString();
  const Tank& t = world_->TankTable(tank);
  return QString::number(tank) + "  team " + QString::number(t.Team) + "  frags " + QString::number(t.Frags) +
         (t.Alive != 0 ? "" : "  dead");
}

void LegendPanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.setFont(TextFont());
  lines_.clear();
  int y = kPad;
  Heading(p, y, "Tiles");
  for (const TileRow& row : TileRows()) {
    Sample(p, kPad, y + 1, [&] { PaintTileSample(p, QRect(0, 0, kTilePixels, kTilePixels), row.code); });
    Line(p, y, row.what);
    y += kRow + 2;
  }
  Heading(p, y, kTanksHeading);
  // The tank's number leads each line.
  for (int i = 1; i <= kTanks; ++i) {
    const bool alive = world_ == nullptr || world_->TankTable(i).Alive != 0;
    const i16 team = world_ != nullptr ? world_->TankTable(i).Team : static_cast<i16>(i);
    const int respawn = world_ != nullptr ? world_->TankTable(i).RespawnTimer : 0;
    Sample(p, kPad, y + 1,
           [&] { PaintTankSample(p, QPoint(kTilePixels / 2, kTilePixels / 2), team, i, alive, respawn); });
    Line(p, y, world_ != nullptr ? TankLine(i) : QString::number(i));
    y += kRow + 2;
  }
  Heading(p, y, "Bullets");
  for (const i16 weapon : {i16{1}, i16{2}}) {
    Sample(p, kPad, y + 1, [&] {
      PaintTileSample(p, QRect(0, 0, kTilePixels, kTilePixels), 0);
      PaintBulletSample(p, QPoint(kTilePixels / 2, kTilePixels / 2), weapon);
    });
    Line(p, y, weapon == 1 ? kWeaponOne : kWeaponTwo);
    y += kRow + 2;
  }
  Heading(p, y, kMarksHeading);
  const QPoint middle(kTilePixels / 2, kTilePixels / 2);
  Sample(p, kPad, y + 1, [&] { PaintProtectedTankSample(p, middle, 1, 1); });
  Line(p, y, kProtected);
  y += kRow + 2;
  Sample(p, kPad, y + 1, [&] { PaintTankSample(p, middle, 1, 1, false, 60); });
  Line(p, y, kDead);
  y += kRow + 2;
  for (const bool target : {true, false}) {
    Sample(p, kPad, y + 1, [&] {
      PaintTileSample(p, QRect(0, 0, kTilePixels, kTilePixels), 0);
      PaintWaveMarkSample(p, middle, target);
    });
    Line(p, y, target ? kWaveTarget : kWaveTank);
    y += kRow + 2;
  }
  const bool wave =
      world_ != nullptr && world_->RouteTable.InRange(wave_tank_) && world_->RouteTable(wave_tank_).Grid.exists();
  Heading(p, y, wave_tank_ == 0 ? QString(kNoWaveHeading) : kWaveHeading + QString::number(wave_tank_));
  if (!wave) {
    Line(p, y, wave_tank_ == 0 ? "none shown" : "not traced");
    return;
  }
  // The distances the shown wave holds, in equal bands: the farthest colour
  // shows as much as the nearest.
  const int largest = LargestRouteDistance(world_->RouteTable(wave_tank_).Grid);
  if (largest == 0) {
    Line(p, y, "no cell reached");
    y += kRow + 2;
  } else {
    const int bands = std::min(largest, kWaveBands);
    const int bar_w = width() - 2 * kPad;
    for (int k = 0; k < bands; ++k) {
      const int d = 1 + (largest - 1) * k / std::max(bands - 1, 1);
      const int x0 = kPad + bar_w * k / bands, x1 = kPad + bar_w * (k + 1) / bands;
      const QColor colour = RouteDistanceColour(d, largest);
      p.fillRect(x0, y + 1, x1 - x0, kSample, colour);
      p.setPen(colour.lightnessF() > 0.5 ? Qt::black : Qt::white);
      p.drawText(QRect(x0, y + 1, x1 - x0, kSample), Qt::AlignCenter, QString::number(d));
    }
    y += kRow + 2;
  }
  Swatch(p, y, kRouteUnreachedColour);
  Line(p, y, kNotReached);
}

}  // namespace vorlent
