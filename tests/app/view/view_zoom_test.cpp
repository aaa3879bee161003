// The view at the edges of its zoom range and in a small window: clicks
// that find small tanks, the paused badge in sight and clear of the
// picture, a legend whose text fits, a toolbar that keeps its actions, a
// wave that stops short said in words, and the pointer's read-out, the
// drag and "actual size" as a person uses them.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "app/view/frame_strip.h"
#include "app/view/legend_panel.h"
#include "tests/app/view/view_rig.h"
#include "tests/support/ascii_map.h"

namespace vorlent {
namespace {

constexpr const char* kMaze = VORLENT_MAPS_DIR "/maze-63.map";

WorldView& Picture(FrmView& view) { return *view.findChild<WorldView*>("picWorld"); }
QScrollArea& Scroll(FrmView& view) { return *view.findChild<QScrollArea*>("scrWorld"); }

// A 256 x 256 arena: steel round open floor with stone pillars, the
// sandbox's twelve tanks on it.
Start Arena() {
  std::vector<std::string> rows(256, std::string(256, '.'));
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) {
      if (r == 0 || c == 0 || r == 255 || c == 255) {
        rows[r][c] = '@';
      } else if (r % 9 == 4 && c % 11 == 5) {
        rows[r][c] = '#';
      }
    }
  Start start;
  testing::DrawMapRows(start.world, rows);
  SetUpSandbox(start.world);
  return start;
}

// Where a game point of the picture is in the window.
QPoint InWindow(FrmView& view, QPointF game) { return Picture(view).mapTo(&view, (game * view.zoom()).toPoint()); }

// The tank's box as the window shows it (at least its least size).
QRect TankInWindow(FrmView& view, const Tank& t) {
  const int side = static_cast<int>(std::ceil(TankScreenSide(view.zoom())));
  const QPoint centre = InWindow(view, QPointF(t.X, t.Y));
  return QRect(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

// The view on `start`, paused, at `zoom` (0: as it opens), shown on the
// screen, `size` large when given, after `steps` frames.
std::unique_ptr<FrmView> Open(const Start& start, double zoom = 0, QSize size = {}, int steps = 1) {
  ViewOptions options = Paused();
  options.zoom = zoom;
  auto view = std::make_unique<FrmView>(start.world, start.keys, options);
  view->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  if (!size.isEmpty()) view->resize(size);
  for (int k = 0; k < steps; ++k) view->StepOnce();
  QCoreApplication::processEvents();
  return view;
}

TEST(ViewZoom, AtTenPercentAClickThreePixelsOffASmallTankSelectsIt) {
  const auto shown = Open(Arena(), 0.1);
  FrmView& view = *shown;
  ASSERT_DOUBLE_EQ(view.zoom(), 0.1);
  WorldView& picture = Picture(view);
  const Tank& seven = view.session().world().TankTable(7);
  // Its box is 2.8 pixels here; drawn 7 wide. 3 pixels beyond what is drawn:
  const double half = TankScreenSide(0.1) / 2;
  const QPoint beside(static_cast<int>(std::lround(seven.X * 0.1 + half + 3)),
                      static_cast<int>(std::lround(seven.Y * 0.1)));
  ASSERT_EQ(
      WorldView::TankAt(view.session().world(), static_cast<int>(beside.x() / 0.1), static_cast<int>(beside.y() / 0.1)),
      0)
      << "the point lies off the tank's own box";
  QTest::mouseClick(&picture, Qt::LeftButton, Qt::NoModifier, beside);
  EXPECT_EQ(view.wave_tank(), 7);
  // Well away from every tank, a click keeps the wave.
  QTest::mouseClick(&picture, Qt::LeftButton, Qt::NoModifier, QPoint(seven.X / 10 + 40, seven.Y / 10 + 40));
  EXPECT_EQ(view.wave_tank(), 7);
  // Two tanks within reach: the nearer one.
  World two = view.session().world();
  two.TankTable(8).X = static_cast<i16>(seven.X + 130);  // 13 pixels to the right at 10%
  two.TankTable(8).Y = seven.Y;
  two.TankTable(8).Alive = 1;
  EXPECT_EQ(WorldView::TankNear(two, QPointF(seven.X * 0.1 + half + 2, seven.Y * 0.1), 0.1), 7);
  EXPECT_EQ(WorldView::TankNear(two, QPointF(seven.X * 0.1 + 13 - half - 2, seven.Y * 0.1), 0.1), 8);
}

TEST(ViewZoom, ThePausedBadgeIsInSightAt150PercentAndClearOfTanksAt68) {
  const auto shown = Open(Sandbox(), 0, QSize(700, 600));
  FrmView& view = *shown;
  auto* strip = view.findChild<FrameStrip*>("frameStrip");
  ASSERT_NE(strip, nullptr);
  for (const double zoom : {1.5, 0.68}) {
    SCOPED_TRACE(zoom);
    view.SetZoom(zoom);
    QCoreApplication::processEvents();
    const QRect badge(strip->mapTo(&view, strip->BadgeRect().topLeft()), strip->BadgeRect().size());
    ASSERT_FALSE(badge.isEmpty());
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(view.rect().contains(badge)) << "in the window";
    // Clear of the picture's part on screen, and so of every tank.
    const QRect seen(Scroll(view).viewport()->mapTo(&view, QPoint(0, 0)), Scroll(view).viewport()->size());
    EXPECT_FALSE(badge.intersects(seen));
    for (int i = 1; i <= kTanks; ++i) {
      const Tank& t = view.session().world().TankTable(i);
      if (t.Alive != 0) {
        EXPECT_FALSE(badge.intersects(TankInWindow(view, t))) << "tank " << i;
      }
    }
    // The same readable size at every zoom.
    EXPECT_GE(badge.height(), QFontMetrics(strip->font()).height());
  }
}

TEST(ViewZoom, TheLegendsTextIsNeverCutAndShowsTheRealCountdown) {
  Start start = FromScenario(R"({"map": {"width": 4, "height": 1, "tiles": [[0, 0, 0, 0]]},
    "tanks": [{"index": 11, "x": 48, "y": 16, "alive": true, "team": 11, "frags": 32767},
              {"index": 12, "x": 80, "y": 16, "alive": false, "team": 10, "frags": 9999, "respawnTimer": 33}]})");
  const auto shown = Open(start, 0, QSize(700, 600), 0);
  FrmView& view = *shown;
  auto* legend = view.findChild<LegendPanel*>("legend");
  auto* legend_scroll = view.findChild<QScrollArea*>("scrLegend");
  ASSERT_NE(legend, nullptr);
  const QImage first = legend->grab().toImage();
  ASSERT_FALSE(legend->painted_lines().empty());
  QFont font = legend->font();
  font.setPixelSize(12);
  QFont bold = font;
  bold.setBold(true);
  for (const auto& [box, text] : legend->painted_lines()) {
    SCOPED_TRACE(text.toStdString());
    const bool heading = box.x() < 20;  // headings start at the margin, lines after a sample
    EXPECT_LE(QFontMetrics(heading ? bold : font).horizontalAdvance(text), box.width());
    EXPECT_LE(box.right(), legend_scroll->viewport()->width()) << "within what the legend shows";
  }
  EXPECT_EQ(legend->TankLine(12), "12  team 10  frags 9999  dead");
  // A dead tank's sample carries its own countdown: another count, another
  // sample.
  int row12 = -1;
  for (const auto& [box, text] : legend->painted_lines())
    if (text == legend->TankLine(12)) row12 = box.y();
  ASSERT_GE(row12, 0);
  const QRect sample(6, row12 + 1, 16, 16);
  World later = view.session().world();
  later.TankTable(12).RespawnTimer = 60;
  legend->Show(&later, 0);
  EXPECT_NE(legend->grab().toImage().copy(sample), first.copy(sample));
}

TEST(ViewZoom, InA700PixelWindowTheLegendTakesLessThanAThird) {
  const auto view = Open(Sandbox(), 0, QSize(700, 600));
  EXPECT_LT(view->findChild<QScrollArea*>("scrLegend")->width(), 700 / 3);
}

TEST(ViewZoom, TheToolbarKeepsItsMainActionsInA700PixelWindow) {
  const auto shown = Open(Sandbox(), 0, QSize(700, 600), 0);
  FrmView& view = *shown;
  auto* bar = view.findChild<QToolBar*>("barRun");
  ASSERT_NE(bar, nullptr);
  for (const char* name :
       {"actPlay", "actStep", "actRestart", "actZoomOut", "actZoomIn", "actFit", "actActual", "actHelp"}) {
    SCOPED_TRACE(name);
    auto* action = view.findChild<QAction*>(name);
    ASSERT_NE(action, nullptr);
    QWidget* button = bar->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible()) << "not behind the bar's extension";
    EXPECT_LE(button->geometry().right(), bar->width());
    // The key is in the tool tip.
    EXPECT_TRUE(action->toolTip().contains('(')) << action->toolTip().toStdString();
  }
  for (const char* name : {"cboSpeed", "cboWave"}) EXPECT_TRUE(view.findChild<QWidget*>(name)->isVisible()) << name;
}

TEST(ViewZoom, AWaveThatStopsShortIsSaidInTheStatus) {
  const Start maze = Sandbox(kMaze);
  FrmView view(maze.world, maze.keys, Paused());
  view.StepOnce();
  view.SetWaveTank(7);
  const QString first = view.status_text().section('\n', 0, 0);
  EXPECT_TRUE(first.contains("wave stopped at 129 scans before reaching tank 7")) << first.toStdString();
  // On the default map tank 4's wave reaches it: nothing said.
  const Start sandbox = Sandbox();
  FrmView open(sandbox.world, sandbox.keys, Paused());
  open.StepOnce();
  open.SetWaveTank(4);
  EXPECT_FALSE(open.status_text().contains("stopped at")) << open.status_text().toStdString();
}

TEST(ViewZoom, ActualSizeCentresOnTheWavesTankElseTheTanksCentre) {
  const auto shown = Open(Arena());
  FrmView& view = *shown;
  const QRect seen(Scroll(view).viewport()->mapTo(&view, QPoint(0, 0)), Scroll(view).viewport()->size());
  // The tanks' centre of mass first: the map's centre is empty floor.
  QPointF mass;
  int live = 0;
  for (int i = 1; i <= kTanks; ++i) {
    const Tank& t = view.session().world().TankTable(i);
    if (t.Alive == 0) continue;
    mass += QPointF(t.X, t.Y);
    ++live;
  }
  ASSERT_GT(live, 0);
  mass /= live;
  QTest::keyClick(&view, Qt::Key_1);
  EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
  QPoint at = InWindow(view, mass);
  EXPECT_LE((at - seen.center()).manhattanLength(), 2) << at.x() << "," << at.y();
  // With a wave shown: its tank.
  view.SetWaveTank(9);
  view.FitToWindow();
  QTest::keyClick(&view, Qt::Key_1);
  const Tank& nine = view.session().world().TankTable(9);
  at = InWindow(view, QPointF(nine.X, nine.Y));
  EXPECT_LE((at - seen.center()).manhattanLength(), 2) << at.x() << "," << at.y();
}

TEST(ViewZoom, ThePointersReadOutNamesTheTankAndFollowsEveryZoom) {
  const auto shown = Open(Sandbox(), 1);
  FrmView& view = *shown;
  WorldView& picture = Picture(view);
  const Tank& five = view.session().world().TankTable(5);
  const QPoint on_five(five.X, five.Y);
  QTest::mouseMove(&picture, on_five);
  const auto pointed = [&] { return view.status_text().section('\n', 1, 1); };
  EXPECT_TRUE(pointed().endsWith("; tank 5 (team " + QString::number(five.Team) + ")")) << pointed().toStdString();
  // A zoom by key moves the picture under the still pointer: the read-out
  // names what is under it now.
  const QPoint global = picture.mapToGlobal(on_five);
  const auto expect_under_pointer = [&] {
    const QPoint local = picture.mapFromGlobal(global);
    const int col = static_cast<int>(local.x() / view.zoom()) / 32 + 1;
    const int row = static_cast<int>(local.y() / view.zoom()) / 32 + 1;
    EXPECT_TRUE(pointed().startsWith("column " + QString::number(col) + ", row " + QString::number(row) + ":"))
        << pointed().toStdString() << " (expected column " << col << ", row " << row << ")";
  };
  QTest::keyClick(&view, Qt::Key_Plus);
  ASSERT_GT(view.zoom(), 1.0);
  expect_under_pointer();
  // And after a scroll.
  view.resize(500, 400);
  QCoreApplication::processEvents();
  QScrollBar* h = Scroll(view).horizontalScrollBar();
  ASSERT_GT(h->maximum(), 100);
  const QString before = pointed();
  h->setValue(h->value() + 100);
  EXPECT_NE(pointed(), before);
  expect_under_pointer();
}

TEST(ViewZoom, ADragMovesThePictureAndIsNoClick) {
  const auto shown = Open(Sandbox(kMaze), 1);
  FrmView& view = *shown;
  WorldView& picture = Picture(view);
  QScrollBar* h = Scroll(view).horizontalScrollBar();
  QScrollBar* v = Scroll(view).verticalScrollBar();
  h->setValue(200);
  v->setValue(200);
  // From tank 3, which a click would pick, 60 left and 40 up.
  const Tank& three = view.session().world().TankTable(3);
  const QPoint from(three.X, three.Y);
  const QPoint start = picture.mapToGlobal(from);
  QTest::mousePress(&picture, Qt::LeftButton, Qt::NoModifier, from);
  // The hand moves on the screen; the picture moves under it.
  for (int k = 1; k <= 4; ++k) {
    const QPoint global = start - QPoint(15, 10) * k;
    QMouseEvent move(QEvent::MouseMove, QPointF(picture.mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&picture, &move);
  }
  QTest::mouseRelease(&picture, Qt::LeftButton, Qt::NoModifier, picture.mapFromGlobal(start - QPoint(60, 40)));
  EXPECT_EQ(h->value(), 260);
  EXPECT_EQ(v->value(), 240);
  EXPECT_EQ(view.wave_tank(), 0) << "a drag picks no tank";
}

}  // namespace
}  // namespace vorlent
