// "Exit" and the close button end the process at once; each case runs in a
// child process.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdio>

#include "tests/shell/window_harness.h"

namespace vorlent::testing {
namespace {

// Leaves a trace on stderr, which the death test shows when a case fails.
void Note(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

TEST(ExitDeathTest, APressOfAnyButtonOnExitEndsTheProcessWithoutARelease) {
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(button);
    EXPECT_EXIT(
        {
          WindowRig rig;
          rig.window.Load();
          QTest::mousePress(Child<QLabel>(rig.window, "mnuExit"), button);
          Note("still running after the press");
          std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(ExitDeathTest, ExitEndsTheProcessInTheMiddleOfARun) {
  EXPECT_EXIT(
      {
        WindowRig rig(kRingMap);
        rig.platform.on_yield = [&](std::int64_t frames) {
          if (frames == 3) {
            Note("pressing at frame 3\n");
            QTest::mousePress(Child<QLabel>(rig.window, "mnuExit"), Qt::LeftButton);
          }
          if (frames == 4) {
            Note("a frame ran after the press");
            std::_Exit(1);
          }
        };
        rig.Click("mnuNewTest");
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "pressing at frame 3");
}

TEST(ExitDeathTest, TheCloseButtonEndsTheProcess) {
  EXPECT_EXIT(
      {
        WindowRig rig;
        rig.window.Load();
        rig.window.close();
        Note("still running after close");
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorlent::testing
