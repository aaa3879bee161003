// The two windows' layouts: places, texts, colours, fonts, flags.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "shell/frm_about.h"
#include "shell/widgets.h"
#include "tests/shell/window_harness.h"

namespace vorlent::testing {
namespace {

// An expected widget position. The name must equal the widget's object name, because Child looks
// it up by that at any depth below the window.
struct Place {
  const char* name;
  QRect rect;  // pixels, in the parent's coordinates
};

// Back and Text read the palette, not pixels, so they work on a window that was never shown. A
// palette colour alone does not prove that the background is painted; that takes
// autoFillBackground as well.
QColor Back(const QWidget& widget) { return widget.palette().color(QPalette::Window); }
QColor Text(const QWidget& widget) { return widget.palette().color(QPalette::WindowText); }

TEST(MainWindowLayout, ControlsSitWhereTheLayoutPutsThem) {
  WindowRig rig;
  FrmMain& window = rig.window;
  EXPECT_EQ(window.windowTitle(), "AI_Test");
  EXPECT_EQ(window.size(), QSize(640, 473));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed size";
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));

  // The bar starts at (0, 0), so a label's numbers are the same whether its parent is the bar or
  // the window. Each outline has the rectangle of its label, and the separator at y 24 lies on the
  // last row of the 25-pixel bar.
  const Place places[] = {
      {"picMenu", {0, 0, 640, 25}},  {"mnuNewTest", {8, 4, 89, 17}}, {"mnuAbout", {104, 4, 89, 17}},
      {"mnuExit", {544, 4, 89, 17}}, {"shpBtn0", {8, 4, 89, 17}},    {"shpBtn2", {104, 4, 89, 17}},
      {"shpBtn4", {544, 4, 89, 17}}, {"lnSep", {0, 24, 640, 1}},     {"txtTimval", {136, 168, 353, 19}},
  };
  for (const Place& place : places) {
    QWidget* widget = Child<QWidget>(window, place.name);
    // ASSERT leaves the whole test at the first missing widget, before the null pointer is used; a
    // wrong rectangle is only recorded and the loop goes on.
    ASSERT_NE(widget, nullptr) << place.name;
    EXPECT_EQ(widget->geometry(), place.rect) << place.name;
  }
  EXPECT_EQ(Back(*Child<QWidget>(window, "picMenu")), QColor(128, 128, 255));
}

TEST(MainWindowLayout, MenuLabelsShareOneLook) {
  WindowRig rig;
  FrmMain& window = rig.window;
  const std::pair<const char*, const char*> labels[] = {
      {"mnuNewTest", "NewTest"}, {"mnuAbout", "About"}, {"mnuExit", "Exit"}};
  for (const auto& [name, text] : labels) {
    auto* label = Child<QLabel>(window, name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->text(), text);
    EXPECT_EQ(Back(*label), QColor(0, 0, 128)) << name;
    EXPECT_EQ(Text(*label), QColor(128, 128, 255)) << name;
    // Without this flag a label shows its parent behind the text, and the navy colour checked
    // above would never be seen.
    EXPECT_TRUE(label->autoFillBackground()) << name;
    EXPECT_EQ(label->alignment(), Qt::AlignCenter) << name;
    EXPECT_TRUE(label->font().bold()) << name;
    // The size is fractional, so it is read with pointSizeF; at 96 dots per inch 9.75 points are
    // 13 pixels.
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 9.75) << name;
    // This is the family the font asks for, not the one found, so the check holds on a machine
    // without Tahoma. The style hint then steers the choice of a substitute.
    EXPECT_EQ(label->font().families().front(), "Tahoma") << name;
    EXPECT_EQ(label->font().styleHint(), QFont::SansSerif) << name;
  }
  for (const char* outline : {"shpBtn0", "shpBtn2", "shpBtn4"}) {
    auto* shape = Child<ShapeWidget>(window, outline);
    ASSERT_NE(shape, nullptr) << outline;
    EXPECT_EQ(shape->colour(), QColor(0, 0, 64)) << outline;
  }
}

TEST(MainWindowLayout, TextBoxAndTimerStartAsTheyShould) {
  WindowRig rig;
  FrmMain& window = rig.window;
  auto* box = Child<QLineEdit>(window, "txtTimval");
  // The test serves no events before this line, so the timer has had no chance to tick and write a
  // figure.
  EXPECT_TRUE(box->text().isEmpty());
  // The mask drops the vertical part of the alignment, which is left free here.
  EXPECT_EQ(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  auto* timer = Child<QTimer>(window, "tmrCheck");
  EXPECT_EQ(timer->interval(), 1000);
  EXPECT_TRUE(timer->isActive());
  // A coarse timer may fire 5% off, and the figure would be as far off.
  EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
}

TEST(MainWindowLayout, TheFigureBoxTakesNoTyping) {
  WindowRig rig;
  FrmMain& window = rig.window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* box = Child<QLineEdit>(window, "txtTimval");
  box->setFocus();
  QTest::keyClicks(box, "hello");
  // An empty box shows that typing was ignored only until the timer's first tick, which writes a
  // figure; the interval is 1000 ms, so slow steps do not belong before this check.
  EXPECT_TRUE(box->text().isEmpty()) << box->text().toStdString();
  // What it shows can still be selected and copied.
  EXPECT_NE(box->focusPolicy(), Qt::NoFocus);
}

TEST(MainWindowLayout, LoadCentresTheWindowOnTheScreen) {
  WindowRig rig;
  FrmMain& window = rig.window;
  window.Load();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The full screen, not the area left free by panels, is what the window is centred on.
  const QRect screen = window.screen()->geometry();
  // The outer frame as the window manager reports it, centred to within the
  // pixel that halving an odd size rounds away.
  const auto off_centre = [&] { return window.frameGeometry().center() - screen.center(); };
  // A window manager may move or frame the window after it is exposed, so the position is read
  // afresh until it fits or 2 seconds pass. On a screen 800 pixels wide, whose centre is 399, a
  // frame of 641 has its centre at 399 with its left edge at 79, and at 400 with it at 80; both
  // pass.
  const bool centred =
      QTest::qWaitFor([&] { return std::abs(off_centre().x()) <= 1 && std::abs(off_centre().y()) <= 1; }, 2000);
  EXPECT_TRUE(centred) << "off centre by " << off_centre().x() << ", " << off_centre().y() << " with a frame of "
                       << window.frameGeometry().width() << " x " << window.frameGeometry().height();
}

TEST(AboutWindowLayout, ControlsSitWhereTheLayoutPutsThem) {
  FrmAbout about;
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_EQ(about.size(), QSize(324, 146));
  EXPECT_EQ(about.minimumSize(), about.maximumSize());
  EXPECT_EQ(about.parentWidget(), nullptr) << "no owner";
  EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_EQ(Back(about), QColor(Qt::white));

  // lbl1 and lbl3 sit one pixel right of and below lbl0 and lbl2, which gives the doubled text its
  // two tones. lbl2 and lbl3 both end at y 113 (40 + 73 and 41 + 72), above the button at 120.
  const Place places[] = {
      {"picMatrix", {16, 16, 33, 33}}, {"lbl0", {64, 16, 201, 17}}, {"lbl1", {65, 17, 201, 17}},
      {"lbl2", {64, 40, 249, 73}},     {"lbl3", {65, 41, 256, 72}}, {"cmdOK", {224, 120, 89, 17}},
      {"shpBtn0", {224, 120, 89, 17}},
  };
  for (const Place& place : places) {
    QWidget* widget = Child<QWidget>(about, place.name);
    ASSERT_NE(widget, nullptr) << place.name;
    EXPECT_EQ(widget->geometry(), place.rect) << place.name;
  }
  EXPECT_EQ(Back(*Child<QWidget>(about, "picMatrix")), QColor(Qt::black));
  EXPECT_EQ(Child<QTimer>(about, "tmrMtr")->interval(), 100);
}

TEST(AboutWindowLayout, TitleAndCreditsComeInTwoTones) {
  FrmAbout about;
  const struct {
    const char* name;
    QColor colour;
  } tones[] = {{"lbl0", {0, 0, 128}}, {"lbl1", {0, 0, 192}}, {"lbl2", {0, 0, 128}}, {"lbl3", {0, 0, 192}}};
  for (const auto& tone : tones) {
    auto* label = Child<QLabel>(about, tone.name);
    EXPECT_EQ(Text(*label), tone.colour) << tone.name;
    // The labels of a pair overlap almost entirely, so a filled background on the upper one would
    // hide the text of the lower.
    EXPECT_FALSE(label->autoFillBackground()) << tone.name << " is transparent";
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 11.25) << tone.name;
  }
  EXPECT_EQ(Child<QLabel>(about, "lbl0")->text(), "Vorlent 1.0");
  EXPECT_EQ(Child<QLabel>(about, "lbl1")->text(), "Vorlent 1.0");
  const QString credits = Child<QLabel>(about, "lbl2")->text();
  EXPECT_EQ(credits.count('\n'), 2) << "three lines";
  // Both copies need the same text, or the two tones would not line up.
  EXPECT_EQ(Child<QLabel>(about, "lbl3")->text(), credits);
  // The OK button is a label too; looked up as a QPushButton it would come back null.
  auto* ok = Child<QLabel>(about, "cmdOK");
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(Back(*ok), QColor(0, 0, 128));
  EXPECT_EQ(Text(*ok), QColor(128, 128, 255));
}

}  // namespace
}  // namespace vorlent::testing
