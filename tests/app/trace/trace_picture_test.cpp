// The trace picture: its size and the colours of known cells.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <map>

#include "ai/route_trace.h"
#include "app/trace/trace_drawing.h"
#include "shell/offscreen_gui.h"

namespace vorlent {
namespace {

// Colour of cell (col, row), read near its top-left corner: large squares
// carry their distance as text in the centre and a cell line on the edge.
QColor CellAt(const QImage& image, const ByteGrid& grid, int col, int row) {
  const int px = TraceCellPixels(grid);
  const int inset = px >= 8 ? 3 : px / 2;
  return image.pixelColor(kTracePictureMargin + col * px + inset, kTracePictureMargin + row * px + inset);
}

double Luminance(const QColor& c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); }

class TracePicture : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApplication(); }
};

TEST_F(TracePicture, OneSquarePerCellWithKnownColours) {
  // Columns 0..3 x rows 0..2: every code a trace can leave.
  ByteGrid grid;
  grid.Recreate(3, 2);
  const std::uint8_t codes[3][2] = {{kGridWall, kGridOpen}, {kGridTarget, 1}, {129, kGridTank}};
  for (int c = 1; c <= 3; ++c) {
    for (int r = 1; r <= 2; ++r) grid.Set(c, r, codes[c - 1][r - 1]);
  }
  const QImage image = DrawTracePicture(grid, TracePictureInfo{{2, 1}, "scans 1"});
  ASSERT_EQ(TraceCellPixels(grid), 32);  // small maps get large squares
  // The grid's 4 x 3 squares fit, beside a legend at least as tall.
  EXPECT_GE(image.width(), 2 * kTracePictureMargin + 4 * 32);
  EXPECT_GE(image.height(), 2 * kTracePictureMargin + 3 * 32);
  EXPECT_LE(image.width(), 4 * 32 + 200);

  const QColor border = CellAt(image, grid, 0, 0);
  EXPECT_EQ(CellAt(image, grid, 0, 2), border);  // column 0 and row 0 share
  EXPECT_EQ(CellAt(image, grid, 3, 0), border);  // one border colour
  const QColor wall = CellAt(image, grid, 1, 1);
  const QColor unreached = CellAt(image, grid, 1, 2);
  EXPECT_LT(Luminance(wall), 0.2);       // walls dark
  EXPECT_GT(Luminance(unreached), 0.7);  // unreached light grey
  EXPECT_EQ(unreached.red(), unreached.green());
  EXPECT_EQ(unreached.green(), unreached.blue());
  EXPECT_NE(wall, border);
  // The gradient spans the distances present, here 1 to 129: its two ends,
  // dark violet and yellow.
  EXPECT_EQ(CellAt(image, grid, 2, 2), QColor(68, 1, 84));
  EXPECT_EQ(CellAt(image, grid, 3, 1), QColor(253, 231, 37));
  const QColor target = CellAt(image, grid, 2, 1);
  const QColor tank = CellAt(image, grid, 3, 2);
  for (const QColor& other : {border, wall, unreached, tank}) EXPECT_NE(target, other);
  for (const QColor& other : {border, wall, unreached}) EXPECT_NE(tank, other);
}

TEST_F(TracePicture, DistanceGradientGetsLighterStepByStep) {
  // One column of 129 reached cells, distances 1..129 down the rows.
  ByteGrid grid;
  grid.Recreate(1, 129);
  for (int r = 1; r <= 129; ++r) grid.Set(1, r, static_cast<std::uint8_t>(r));
  const QImage image = DrawTracePicture(grid, TracePictureInfo{{0, 0}, ""});
  double previous = -1;
  for (int r = 1; r <= 129; ++r) {
    const double lum = Luminance(CellAt(image, grid, 1, r));
    EXPECT_GE(lum, previous) << "distance " << r;
    previous = lum;
  }
}

TEST_F(TracePicture, LegendBarGivesEachDistanceAnEqualBandAndIsAbsentWhenNothingWasReached) {
  // Distances 1..3: three bands of a third of the bar each, the farthest
  // one (yellow) at the bottom as tall as the others.
  ByteGrid reached;
  reached.Recreate(3, 1);
  for (int c = 1; c <= 3; ++c) reached.Set(c, 1, static_cast<std::uint8_t>(c));
  const QImage image = DrawTracePicture(reached, TracePictureInfo{{1, 1}, ""});
  const QRect bar = TraceLegendBar(reached);
  std::map<QRgb, int> rows;
  for (int y = bar.top(); y <= bar.bottom(); ++y) ++rows[image.pixel(bar.center().x(), y)];
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& [colour, count] : rows) EXPECT_GE(count, bar.height() / 3) << std::hex << colour;
  EXPECT_EQ(QColor(image.pixel(bar.center().x(), bar.bottom())), QColor(253, 231, 37));

  // Nothing reached: no distance colours at all where the bar would be.
  ByteGrid none;
  none.Recreate(3, 1);
  for (int c = 1; c <= 3; ++c) none.Set(c, 1, c == 1 ? kGridTank : kGridWall);
  const QImage empty = DrawTracePicture(none, TracePictureInfo{{3, 1}, ""});
  const QRect place = TraceLegendBar(none);
  for (int y = place.top(); y <= place.bottom(); ++y) {
    const QColor c = empty.pixelColor(place.center().x(), y);
    EXPECT_TRUE(c.saturation() < 40) << "row " << y << " " << c.name().toStdString();
  }
}

TEST_F(TracePicture, LargeMapsShrinkTheSquares) {
  ByteGrid grid;
  grid.Recreate(1024, 1024);
  EXPECT_EQ(TraceCellPixels(grid), 1);
  grid.Recreate(63, 63);
  EXPECT_EQ(TraceCellPixels(grid), 6);
}

}  // namespace
}  // namespace vorlent
