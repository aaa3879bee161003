// The About window: opened from the menu strip, modal, kept after "OK",
// animated by its own timer.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QTest>
#include <QWindow>

#include "shell/frm_about.h"
#include "shell/matrix_frames.h"
#include "tests/shell/window_harness.h"

namespace vorlent::testing {
namespace {

// Clicks "About" and, once the window is up, runs `while_open` and then
// clicks its "OK"; returns when the About window is hidden again.
void OpenAbout(FrmMain& window, const std::function<void(FrmAbout&)>& while_open, int hold_ms) {
  // Queued before the click because the click returns only once the window is hidden again; the
  // timer fires from the event loop that runs meanwhile. A failed ASSERT leaves only this lambda,
  // so without a window neither while_open nor the click on OK runs.
  QTimer::singleShot(hold_ms, [&window, while_open] {
    FrmAbout* about = window.about();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->isModal());
    while_open(*about);
    WindowRig::Click(*about, "cmdOK");
  });
  WindowRig::Click(window, "mnuAbout");
}

TEST(AboutWindow, OpenedDuringARunHoldsTheFramesAndOkLetsThemGoOn) {
  WindowRig rig(kRingMap);
  ScriptedPlatform& platform = rig.platform;
  FrmMain& window = rig.window;
  SpeedUpTimer(window, 40);
  std::int64_t frames_at_open = -1;
  std::size_t shown_at_open = 0;
  platform.on_yield = [&](std::int64_t frames) {
    // frames_at_open starts at -1 and is set before the window opens, so a further yield at frame
    // 3 would not open it a second time.
    if (frames == 3 && frames_at_open < 0) {
      frames_at_open = frames;
      shown_at_open = platform.shown.size();
      // Opened from inside the run's own yield, so the run waits on this call: 300 ms later the
      // platform must still count 3 frames.
      OpenAbout(
          window, [&](FrmAbout&) { EXPECT_EQ(platform.frames, frames_at_open) << "no frame while open"; }, 300);
      EXPECT_FALSE(window.about()->isVisible());
      const std::size_t ticks_while_open = platform.shown.size() - shown_at_open;
      EXPECT_GE(ticks_while_open, 3u);
      // The first tick may still show the frames before the window opened.
      for (std::size_t i = shown_at_open + 1; i < platform.shown.size(); ++i) {
        EXPECT_EQ(platform.shown[i].text, "0") << "tick " << i;
      }
    }
    if (frames >= 10) platform.EndProgram(nullptr);
  };
  rig.Click("mnuNewTest");
  ASSERT_TRUE(window.ended().has_value());
  EXPECT_EQ(platform.frames, 10) << "the run went on after OK";
}

TEST(AboutWindow, IsAModalDialogOfTheMainWindowWithoutAMinimiseButton) {
  WindowRig rig;
  rig.window.show();
  Qt::WindowFlags flags;
  Qt::WindowModality modality = Qt::NonModal;
  const QWindow* owner = nullptr;
  OpenAbout(
      rig.window,
      [&](FrmAbout& about) {
        flags = about.windowFlags();
        modality = about.windowModality();
        // Without a native window there is no handle to ask; owner then stays null and fails the
        // comparison with the main window's handle below.
        owner = about.windowHandle() != nullptr ? about.windowHandle()->transientParent() : nullptr;
      },
      100);
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  // Qt defines Tool as Popup | Dialog, so testFlag(Qt::Dialog) would hold for a tool window too;
  // comparing the whole masked type tells the two apart.
  EXPECT_NE(flags & Qt::WindowType_Mask, Qt::Tool) << "a tool window can be minimised on its own";
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_EQ(modality, Qt::ApplicationModal);
  EXPECT_EQ(owner, rig.window.windowHandle());
}

TEST(AboutWindow, OpensCentredOnTheScreenByItsOuterFrame) {
  WindowRig rig;
  QRect outer;
  QRect screen;
  OpenAbout(
      rig.window,
      [&](FrmAbout& about) {
        outer = about.frameGeometry();
        screen = about.screen()->geometry();
      },
      250);
  // QRect::center() is in whole pixels, so an odd and an even size can be centred and still differ
  // by one.
  EXPECT_LE(std::abs(outer.center().x() - screen.center().x()), 1) << "frame " << outer.width() << " wide";
  EXPECT_LE(std::abs(outer.center().y() - screen.center().y()), 1) << "frame " << outer.height() << " high";
}

TEST(AboutWindow, ReopeningKeepsItsPlaceAndItsAnimationGoesOnWhileHidden) {
  WindowRig rig;
  FrmMain& window = rig.window;
  QPoint first_place;
  int first_index = -1;
  OpenAbout(
      window,
      [&](FrmAbout& about) {
        first_place = about.pos();
        first_index = about.anim_index();
      },
      250);
  FrmAbout* about = window.about();
  ASSERT_NE(about, nullptr);
  EXPECT_FALSE(about->isVisible());
  EXPECT_GE(first_index, 1) << "the first tick shows frame 1";
  // Hidden, the timer still ticks: about five frames in half a second.
  QTest::qWait(500);
  const int hidden_index = about->anim_index();
  // The index wraps at 32, and adding 32 keeps the remainder from going negative: from 30 to 3
  // gives (3 - 30 + 32) % 32 = 5 frames.
  EXPECT_GE((hidden_index - first_index + 32) % 32, 3);
  OpenAbout(
      window,
      [&](FrmAbout& again) {
        EXPECT_EQ(&again, about) << "the same window, not a new one";
        EXPECT_EQ(again.pos(), first_place);
      },
      50);
}

TEST(AboutWindow, ThePictureIsBlackUntilTheFirstTickThenTheCurrentFrame) {
  // The window is never shown here, so the index can reach 2 only if the timer runs from
  // construction.
  FrmAbout about;
  auto* picture = Child<QLabel>(about, "picMatrix");
  EXPECT_TRUE(picture->pixmap().isNull());
  EXPECT_EQ(about.anim_index(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return about.anim_index() >= 2; }, 2000));
  const std::array<QImage, kMatrixFrames> frames = MatrixFrames();
  // No events are processed between reading the index and reading the pixmap, so the timer cannot
  // tick in between and leave them one frame apart.
  const int index = about.anim_index();
  EXPECT_EQ(picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32), frames[index]);
}

TEST(MatrixFrames, ThirtyTwoGreenOnBlackFramesEachScrolledOneOrTwoRowsAndLooping) {
  const std::array<QImage, kMatrixFrames> frames = MatrixFrames();
  bool any_green = false;
  for (int i = 0; i < kMatrixFrames; ++i) {
    const QImage& frame = frames[i];
    ASSERT_EQ(frame.size(), QSize(32, 32)) << i;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const QRgb pixel = frame.pixel(x, y);
        ASSERT_EQ(qRed(pixel), 0);
        ASSERT_EQ(qBlue(pixel), 0);
        any_green = any_green || qGreen(pixel) > 0;
      }
    }
    // The next frame (frame 0 after 31) is this one moved down by 1 or 2 rows.
    const QImage& next = frames[(i + 1) % kMatrixFrames];
    // Even frames lead on by one row and odd ones by two, so a full cycle scrolls 16 + 32 = 48
    // rows, the last two of them from frame 31 back to frame 0.
    const int step = (i % 2 == 0) ? 1 : 2;
    // Only rows present in both frames are compared: with a step of 2, rows 0 to 29 must reappear
    // as 2 to 31, and the two rows entering at the top are left unchecked.
    for (int y = 0; y + step < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        ASSERT_EQ(next.pixel(x, y + step), frame.pixel(x, y)) << "frame " << i << " at " << x << "," << y;
      }
    }
    for (int j = 0; j < i; ++j) {
      EXPECT_NE(frame, frames[j]) << i << " repeats " << j;
    }
  }
  // The red and blue checks alone would also pass on black pixels.
  EXPECT_TRUE(any_green);
}

}  // namespace
}  // namespace vorlent::testing
