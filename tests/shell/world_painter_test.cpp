// The world painter: where things land in the picture and that each kind of
// thing can be told from the floor and from each other.
#include "shell/world_painter.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <set>

#include "ai/route_trace.h"
#include "shell/offscreen_gui.h"
#include "shell/route_palette.h"
#include "tests/support/ascii_map.h"
#include "world/geometry.h"

namespace vorlent {
namespace {

using testing::DrawMap;

class WorldPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    DrawMap(world, {
                       "@@@@@@@",
                       "@.....@",
                       "@.567.@",
                       "@.#12.@",
                       "@@@@@@@",
                   });
  }
  QImage Draw(int scale = 1, i16 route_tank = 0) {
    WorldPictureOptions options;
    options.scale = scale;
    options.route_tank = route_tank;
    options.frame = 42;
    return DrawWorld(world, options);
  }
  World world;
};

// Every pixel of cell (c, r) at scale 1.
std::vector<QRgb> CellPixels(const QImage& image, int c, int r) {
  std::vector<QRgb> pixels;
  for (int y = (r - 1) * 32; y < r * 32; ++y)
    for (int x = (c - 1) * 32; x < c * 32; ++x) pixels.push_back(image.pixel(x, y));
  return pixels;
}

TEST_F(WorldPainterTest, WorldAreaIsThirtyTwoPixelsPerCellWithTheStripBelow) {
  for (const int scale : {1, 3}) {
    const QImage image = Draw(scale);
    EXPECT_EQ(image.width(), 7 * 32 * scale);
    EXPECT_EQ(image.height(), (5 * 32 + kStatusStripPixels) * scale);
    // Cell (2, 2) is open floor: its centre is the floor colour at every scale.
    EXPECT_EQ(image.pixelColor((32 + 16) * scale, (32 + 16) * scale), FloorColour());
  }
}

TEST_F(WorldPainterTest, EveryTileCodeDrawsDifferently) {
  const QImage image = Draw();
  // Floor 0, wall 3, hard wall 4, breakable 5 -> 6 -> 7, and the other
  // codes 1 and 2: seven different cell pictures.
  const std::vector<std::pair<int, int>> cells = {{2, 2}, {3, 4}, {1, 1}, {3, 3}, {4, 3}, {5, 3}, {4, 4}, {5, 4}};
  std::set<std::vector<QRgb>> seen;
  for (const auto& [c, r] : cells) seen.insert(CellPixels(image, c, r));
  EXPECT_EQ(seen.size(), cells.size());
  // A damaged wall differs from an intact one more at each stage: it shows
  // more floor through its missing bricks.
  auto floor_share = [&](int c, int r) {
    int n = 0;
    for (const QRgb p : CellPixels(image, c, r)) n += QColor(p) == FloorColour() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(floor_share(3, 3), 0);
  EXPECT_GT(floor_share(4, 3), 0);
  EXPECT_GT(floor_share(5, 3), floor_share(4, 3));
}

TEST_F(WorldPainterTest, LiveTankIsItsTeamColourAtItsCentreWithinItsBox) {
  // Each facing, and centres not on a cell centre.
  for (const i16 direction : {i16{kRight}, i16{kDown}, i16{kUp}, i16{kLeft}}) {
    SCOPED_TRACE(direction);
    Tank& tank = world.TankTable(5);
    tank = Tank{};
    tank.Alive = kTrue;
    tank.X = 83;
    tank.Y = 61;
    tank.Team = 3;
    tank.Direction = direction;
    const QImage image = Draw();
    EXPECT_EQ(image.pixelColor(83, 61), TeamColour(3));
    // The box covers X - 14 .. X + 13; beside it, away from the barrel, the
    // floor shows again.
    EXPECT_NE(image.pixelColor(83 - 14, 61 - 14), FloorColour());
    EXPECT_NE(image.pixelColor(83 + 13, 61 + 13), FloorColour());
    if (direction != kLeft) {
      EXPECT_EQ(image.pixelColor(83 - 16, 61), FloorColour());
    }
    if (direction != kRight) {
      EXPECT_EQ(image.pixelColor(83 + 16, 61), FloorColour());
    }
  }
  EXPECT_NE(TeamColour(1), TeamColour(2));
}

TEST_F(WorldPainterTest, DeadTankIsFaintAndBulletsShowByWeapon) {
  Tank& dead = world.TankTable(2);
  dead.X = 48;
  dead.Y = 48;
  dead.Team = 3;
  dead.RespawnTimer = 60;
  Bullet& one = world.BulletTable(1);
  one = Bullet{kTrue, 150, 48, 0, 0, kRight, 1, 1};
  Bullet& two = world.BulletTable(2);
  two = Bullet{kTrue, 176, 48, 0, 0, kLeft, 1, 2};
  Bullet& gone = world.BulletTable(3);
  gone = Bullet{kFalse, 112, 48, 0, 0, kRight, 1, 1};
  const QImage image = Draw();
  const QColor ghost = image.pixelColor(48 - 10, 48 - 10);
  EXPECT_NE(ghost, FloorColour());
  EXPECT_NE(ghost, TeamColour(3));
  EXPECT_NE(image.pixelColor(150, 48), FloorColour());
  EXPECT_NE(image.pixelColor(176, 48), FloorColour());
  EXPECT_NE(image.pixelColor(150, 48), image.pixelColor(176, 48));
  EXPECT_EQ(image.pixelColor(112, 48), FloorColour()) << "a free bullet slot is not drawn";
}

TEST_F(WorldPainterTest, RouteOverlayUsesTheTracePalette) {
  ByteGrid& grid = world.RouteTable(3).Grid;
  grid.Recreate(7, 5);
  for (int c = 0; c <= 7; ++c)
    for (int r = 0; r <= 5; ++r) grid.Set(c, r, kGridWall);
  grid.Set(2, 2, kGridTarget);
  grid.Set(3, 2, 1);
  grid.Set(4, 2, 2);
  grid.Set(5, 2, kGridOpen);
  grid.Set(6, 2, kGridTank);
  const QImage plain = Draw();
  const QImage overlaid = Draw(1, 3);
  // Near a square's corner, clear of the distance text: the palette's
  // colour blended over the floor.
  auto at = [&](const QImage& image, int c) { return image.pixelColor((c - 1) * 32 + 5, 32 + 5); };
  EXPECT_NE(at(overlaid, 3), at(plain, 3));
  EXPECT_NE(at(overlaid, 3), at(overlaid, 4)) << "distances 1 and 2 differ";
  EXPECT_GT(at(overlaid, 6).blue(), at(overlaid, 6).red() + 60) << "the tank's cell is blue, apart from every team";
  // Inside the target's ring.
  EXPECT_GT(overlaid.pixelColor(32 + 9, 32 + 9).lightness(), at(overlaid, 5).lightness()) << "the target is white";
  // Walls keep their own look.
  EXPECT_EQ(CellPixels(overlaid, 1, 1), CellPixels(plain, 1, 1));
  // Tank 3's wave only: another tank without a grid draws nothing over the
  // world area (the strip names the tank).
  const QRect area(0, 0, 7 * 32, 5 * 32);
  EXPECT_EQ(Draw(1, 4).copy(area), plain.copy(area));
}

TEST_F(WorldPainterTest, EmptyMapStillGivesAPictureOfTheStrip) {
  World empty;
  WorldPictureOptions options;
  const QImage image = DrawWorld(empty, options);
  EXPECT_FALSE(image.isNull());
  EXPECT_EQ(image.height(), kStatusStripPixels);
  EXPECT_EQ(WorldPictureRefusal(empty, options), "");
  World huge;
  huge.MapWidth = 32767;
  huge.MapHeight = 1;
  EXPECT_NE(WorldPictureRefusal(huge, options), "");
  options.scale = kMaxWorldScale + 1;
  EXPECT_NE(WorldPictureRefusal(empty, options), "");
}

}  // namespace
}  // namespace vorlent

namespace vorlent {
namespace {

TEST(WorldStrip, NamesAWaveThatIsNotThereAsNotTracedAndKeepsTheErrorOnANarrowMap) {
  EnsureGuiApplication();
  World world;
  testing::DrawMap(world, {".....", "....."});  // 160 pixels wide: the narrowest strip
  world.RouteTable(3).Grid.Recreate(5, 2);
  QFont font;
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  WorldPictureOptions options;
  options.frame = 7;
  options.route_tank = 1;
  EXPECT_EQ(WorldStripText(world, options, metrics, 1000), "frame 7  tank 1 not traced");
  options.route_tank = 3;
  EXPECT_EQ(WorldStripText(world, options, metrics, 1000), "frame 7  wave of tank 3");
  const int width = 160 - 6;  // the strip less its margins
  for (const i16 tank : {i16{1}, i16{3}}) {
    SCOPED_TRACE(tank);
    options.route_tank = tank;
    options.frame = 1234567;
    options.status = "run-time error 6";
    const QString text = WorldStripText(world, options, metrics, width);
    EXPECT_TRUE(text.contains("error 6")) << text.toStdString();
    EXPECT_TRUE(text.contains("1234567")) << text.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(text), width);
  }
}

TEST(WorldPicture, TanksNoOneSetUpLeaveNoBoxAtTheCorner) {
  EnsureGuiApplication();
  World world;
  testing::DrawMap(world, {"....", "...."});
  WorldPictureOptions options;
  // Frame 0 of a scenario that names no tank: every record is still zero.
  const QImage untouched = DrawWorld(world, options);
  EXPECT_EQ(untouched.pixel(5, 5), untouched.pixel(32 + 5, 5)) << "cell (1, 1) as bare as cell (2, 1)";
  // A dead tank that is there does show.
  world.TankTable(1).RespawnTimer = 10;
  const QImage dead = DrawWorld(world, options);
  EXPECT_NE(dead.pixel(5, 5), dead.pixel(32 + 5, 5));
}

// A picture of `world` as a window shows it at `zoom`: the painter at scale 1
// and the rest in the transform, without the strip.
QImage Shown(const World& world, double zoom, i16 route_tank) {
  WorldPictureOptions options;
  options.strip = false;
  options.route_tank = route_tank;
  const QSize base = WorldPictureSize(world, options);
  QImage image(static_cast<int>(base.width() * zoom), static_cast<int>(base.height() * zoom), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  p.scale(zoom, zoom);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  WorldPainter painter;
  EXPECT_TRUE(painter.Paint(p, world, options)) << painter.failure();
  return image;
}

std::set<QRgb> Colours(const QImage& image, const QRect& rect) {
  std::set<QRgb> colours;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) colours.insert(image.pixel(x, y));
  return colours;
}

// Open floor, a tank in the middle facing right, and a wave of distances
// 1..9 from the left over the floor, its tank's cell under the tank.
class SmallScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    testing::DrawMap(world, {
                                "@@@@@@@@@@@",
                                "@.........@",
                                "@.........@",
                                "@.........@",
                                "@@@@@@@@@@@",
                            });
    Tank& tank = world.TankTable(3);
    tank.Alive = 1;
    tank.Team = 3;
    tank.X = 5 * 32 + 16;  // cell (6, 3)
    tank.Y = 2 * 32 + 16;
    tank.Direction = kRight;
    ByteGrid& grid = world.RouteTable(3).Grid;
    grid.Recreate(11, 5);
    for (int c = 0; c <= 11; ++c)
      for (int r = 0; r <= 5; ++r)
        grid.Set(c, r, world.Map.Find(c, r) != nullptr && world.Map.Get(c, r) == 0 ? c - 1 : kGridWall);
    grid.Set(6, 3, kGridTank);
  }
  World world;
};

TEST_F(SmallScaleTest, AtTenPercentCellsAreFlatWithoutLinesOrDigitsAndTheTankStaysInSight) {
  const QImage plain = Shown(world, 0.1, 0), waved = Shown(world, 0.1, 3);
  // A cell is 3.2 pixels: one colour each, with or without the wave (no
  // cell lines, no digits).
  for (const QImage* image : {&plain, &waved}) {
    // Away from the tank and its ring.
    const QRect cell_10_2(static_cast<int>(9 * 3.2) + 1, static_cast<int>(1 * 3.2) + 1, 2, 2);
    EXPECT_EQ(Colours(*image, cell_10_2).size(), 1u) << (image == &plain ? "plain" : "with the wave");
  }
  EXPECT_EQ(plain.pixelColor(30, 4), FloorColour());
  EXPECT_NE(waved.pixelColor(30, 4), FloorColour()) << "the wave shows as colour";
  // The tank's box would be 2.8 pixels; it is drawn kLeastTankPixels wide.
  int team_pixels = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) team_pixels += plain.pixelColor(x, y) == TeamColour(3);
  EXPECT_GE(team_pixels, (kLeastTankPixels - 2) * (kLeastTankPixels - 2));
  EXPECT_GE(TankScreenSide(0.1), kLeastTankPixels);
}

TEST_F(SmallScaleTest, BelowTheDigitZoomTheWaveHasNoDigitsAndItsTankCellRingsTheTank) {
  // At 41% a distance cell's square is one colour; at 100% it carries its
  // digit.
  const auto square = [](double zoom, int c, int r) {
    const double cell = 32 * zoom;
    return QRect(static_cast<int>((c - 1) * cell + 5 * zoom) + 1, static_cast<int>((r - 1) * cell + 5 * zoom) + 1,
                 static_cast<int>(22 * zoom) - 2, static_cast<int>(22 * zoom) - 2);
  };
  EXPECT_EQ(Colours(Shown(world, 0.41, 3), square(0.41, 4, 2)).size(), 1u);
  EXPECT_GT(Colours(Shown(world, 1, 3), square(1, 4, 2)).size(), 2u);
  // The tank's cell lies under the tank: its ring is drawn over it, outside
  // the tank's box, at both scales.
  for (const double zoom : {0.1, 1.0}) {
    SCOPED_TRACE(zoom);
    const QImage plain = Shown(world, zoom, 0), waved = Shown(world, zoom, 3);
    const QPointF centre(world.TankTable(3).X * zoom, world.TankTable(3).Y * zoom);
    const double ring = zoom < 0.25 ? TankScreenSide(zoom) / 2 + 3 : (kTankHalfBox + 3) * zoom;
    const QPoint on_ring = (centre + QPointF(0, -ring)).toPoint();
    EXPECT_NE(waved.pixel(on_ring), plain.pixel(on_ring)) << "a ring above the tank";
  }
}

TEST(WorldColours, TheWavesMarksAreApartFromEveryTeamsColour) {
  const auto apart = [](const QColor& a, const QColor& b) {
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
  };
  for (i16 team = 0; team < 12; ++team) {
    SCOPED_TRACE(team);
    EXPECT_GE(apart(WaveMarkColour(false), TeamColour(team)), 100) << "the tank's cell";
    EXPECT_GE(apart(WaveMarkColour(true), TeamColour(team)), 100) << "the target";
  }
}

}  // namespace
}  // namespace vorlent
