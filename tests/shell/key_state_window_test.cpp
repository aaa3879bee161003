// The key-state layer of the window: key events that reach the application
// become the state words GetAsyncKeyState gives the frame loop.
#include <gtest/gtest.h>

#include <QTest>

#include "shell/virtual_keys.h"
#include "tests/shell/window_harness.h"

namespace vorlent::testing {
namespace {

TEST(VirtualKeys, QtKeysMapToTheUsualVirtualKeyCodes) {
  const struct {
    int qt_key;
    bool keypad;
    int virtual_key;
  } cases[] = {
      {Qt::Key_Left, false, 0x25}, {Qt::Key_Up, false, 0x26},     {Qt::Key_Right, false, 0x27},
      {Qt::Key_Down, false, 0x28}, {Qt::Key_A, false, 0x41},      {Qt::Key_Z, false, 0x5A},
      {Qt::Key_0, false, 0x30},    {Qt::Key_9, false, 0x39},      {Qt::Key_0, true, 0x60},
      {Qt::Key_9, true, 0x69},     {Qt::Key_Space, false, 0x20},  {Qt::Key_Return, false, 0x0D},
      {Qt::Key_Enter, true, 0x0D}, {Qt::Key_Shift, false, 0x10},  {Qt::Key_Control, false, 0x11},
      {Qt::Key_Alt, false, 0x12},  {Qt::Key_Escape, false, 0x1B}, {Qt::Key_F1, false, 0x70},
      {Qt::Key_F12, false, 0x7B},  {Qt::Key_Tab, false, 0x09},    {Qt::Key_unknown, false, 0},
      {Qt::Key_Exclam, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VirtualKeyOf(c.qt_key, c.keypad), c.virtual_key) << std::hex << c.qt_key;
  }
}

TEST(KeyStateLayer, PressesAndReleasesReachingTheWindowSetTheStateWords) {
  WindowRig rig;
  FrmMain& window = rig.window;
  ScriptedPlatform& platform = rig.platform;
  window.Load();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const struct {
    Qt::Key key;
    int virtual_key;
  } keys[] = {{Qt::Key_Up, 0x26}, {Qt::Key_W, 0x57}, {Qt::Key_Space, 0x20}, {Qt::Key_Control, 0x11}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.virtual_key);
    EXPECT_EQ(platform.GetAsyncKeyState(k.virtual_key), 0);
    QTest::keyPress(&window, k.key);
    EXPECT_EQ(platform.GetAsyncKeyState(k.virtual_key), kKeyIsDown | kKeyWasPressed);
    EXPECT_EQ(platform.GetAsyncKeyState(k.virtual_key), kKeyIsDown) << "still down, no new press";
    QTest::keyRelease(&window, k.key);
    EXPECT_EQ(platform.GetAsyncKeyState(k.virtual_key), 0);
    // Pressed and released between two queries: non-zero once.
    QTest::keyClick(&window, k.key);
    EXPECT_EQ(platform.GetAsyncKeyState(k.virtual_key), kKeyWasPressed);
    EXPECT_EQ(platform.GetAsyncKeyState(k.virtual_key), 0);
  }
}

TEST(KeyStateLayer, KeysWithoutAScanCodeAreReleasedByTheirOwnCode) {
  // Synthetic key events carry scan code 0: releasing one of two held keys
  // releases that key, not the one pressed last.
  WindowRig rig;
  rig.window.Load();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
  QTest::keyPress(&rig.window, Qt::Key_Down);
  QTest::keyPress(&rig.window, Qt::Key_A);
  QTest::keyRelease(&rig.window, Qt::Key_Down);
  rig.platform.GetAsyncKeyState(0x28);  // clears the "pressed since" bit
  EXPECT_EQ(rig.platform.GetAsyncKeyState(0x28), 0);
  EXPECT_NE(rig.platform.GetAsyncKeyState('A') & kKeyIsDown, 0);
  QTest::keyRelease(&rig.window, Qt::Key_A);
  EXPECT_EQ(rig.platform.GetAsyncKeyState('A') & kKeyIsDown, 0);
}

}  // namespace
}  // namespace vorlent::testing
