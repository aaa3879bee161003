// The test run started by a click on "NewTest": the load, the frame loop in
// the click, the once-a-second figure, reloads and failures.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

#include "ai/route_trace.h"
#include "tests/shell/window_harness.h"

namespace vorlent::testing {
namespace {

// Stops the run from inside a yield, as a platform that must not exit does.
void StopRun(ScriptedPlatform& platform) { platform.EndProgram(nullptr); }

void ClickLabel(QWidget& window, const char* name) { WindowRig::Click(window, name); }

struct RunFixture : ::testing::Test, WindowRig {
  void SetUp() override { SpeedUpTimer(window, 40); }
};

using TestRun = RunFixture;

TEST_F(TestRun, TicksShowTheFramesCountedSinceThePreviousTickWithNoBlank) {
  folder.WriteMap(kRingMap);
  std::size_t ticks_at_start = 0;
  platform.on_yield = [&](std::int64_t frames) {
    if (frames == 1) ticks_at_start = platform.shown.size();
    if (platform.shown.size() >= ticks_at_start + 4 && frames > 1) StopRun(platform);
  };
  ClickLabel(window, "mnuNewTest");

  ASSERT_TRUE(window.ended().has_value());
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(world.MapWidth, 5);
  const QRegularExpression digits("^(0|[1-9][0-9]*)$");
  // The first tick of the run may include frames from before the previous
  // tick was seen; from the second on each shows exactly its own frames.
  for (std::size_t i = ticks_at_start + 1; i < platform.shown.size(); ++i) {
    const ScriptedPlatform::Shown& tick = platform.shown[i];
    EXPECT_TRUE(digits.match(tick.text).hasMatch()) << '"' << tick.text.toStdString() << '"';
    EXPECT_EQ(tick.text.toLongLong(), tick.frames - platform.shown[i - 1].frames) << "tick " << i;
  }
  EXPECT_GT(platform.frames, 0);
  // Every traced tank got a grid from the frames.
  EXPECT_TRUE(world.RouteTable(3).Grid.exists());
  EXPECT_TRUE(world.RouteTable(12).Grid.exists());
}

TEST_F(TestRun, IdleTicksShowZeroAfterAnEmptyStart) {
  auto* box = Child<QLineEdit>(window, "txtTimval");
  EXPECT_TRUE(box->text().isEmpty());
  QTest::qWait(100);
  EXPECT_EQ(box->text(), "0");
}

TEST_F(TestRun, FailedLoadShowsTheLoadersBoxThenCannotAndStartsNoRun) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;  // empty: no map file at all
    bool exact_error;                 // the loader's box is "Error " and nothing else
  } cases[] = {
      {"missing file", {}, false},
      {"short file", {0x4D, 0x01, 0x00, 0x03, 0x00, 0x80, 0, 0, 0}, true},
      {"wrong signature", {0x6D, 0x01, 0x00, 0x01, 0x00, 0x80, 0, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppFolder here;
    if (!c.bytes.empty()) here.WriteBytes(c.bytes);
    World fresh;
    ScriptedPlatform boxes;
    FrmMain other(fresh, boxes, here.path());
    boxes.Watch(other);
    ClickLabel(other, "mnuNewTest");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    if (c.exact_error) {
      EXPECT_EQ(boxes.boxes[0], "Error ");
    } else {
      EXPECT_EQ(boxes.boxes[0].rfind("Error ", 0), 0u);
      EXPECT_GT(boxes.boxes[0].size(), 6u) << "a file error carries its description";
    }
    EXPECT_EQ(boxes.boxes[1], "Немогу");
    EXPECT_EQ(boxes.frames, 0) << "no run";
    EXPECT_FALSE(other.ended().has_value());
    EXPECT_FALSE(fresh.RouteTable(3).Grid.exists());
  }
}

TEST_F(TestRun, NewTestDuringARunReloadsTheMapAndTheSameLoopGoesOn) {
  folder.WriteMap(kRingMap);
  std::uintptr_t mark_before = 0;
  std::int64_t reloaded_at = -1;
  platform.on_yield = [&](std::int64_t frames) {
    if (frames == 3 && reloaded_at < 0) {
      mark_before = platform.stack_mark;
      world.TankTable(5).Frags = 7;  // a table the reload must keep
      folder.WriteMap(kWideRingMap);
      reloaded_at = frames;
      ClickLabel(window, "mnuNewTest");
      EXPECT_EQ(world.MapWidth, 7);
      EXPECT_EQ(world.MapHeight, 6);
    }
    if (reloaded_at >= 0 && frames >= reloaded_at + 5) {
      EXPECT_EQ(platform.stack_mark, mark_before) << "the frames run in the first loop, not a nested one";
      StopRun(platform);
    }
  };
  ClickLabel(window, "mnuNewTest");
  ASSERT_TRUE(window.ended().has_value());
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(platform.frames, reloaded_at + 5);
  EXPECT_EQ(world.TankTable(5).Frags, 7);
  EXPECT_EQ(world.RouteTable(3).Grid.max_col(), 7) << "traces run on the reloaded map";
}

TEST_F(TestRun, FailedReloadDuringARunShowsBothBoxesAndTheRunGoesOn) {
  folder.WriteMap(kRingMap);
  bool reloaded = false;
  platform.on_yield = [&](std::int64_t frames) {
    if (frames == 2 && !reloaded) {
      reloaded = true;
      folder.WriteBytes({0x4D, 0, 0});  // too short
      ClickLabel(window, "mnuNewTest");
      EXPECT_EQ(platform.boxes, (std::vector<std::string>{"Error ", "Немогу"}));
    }
    if (frames >= 6) StopRun(platform);
  };
  ClickLabel(window, "mnuNewTest");
  ASSERT_TRUE(window.ended().has_value());
  EXPECT_EQ(platform.frames, 6);
  EXPECT_EQ(world.MapWidth, 5) << "a failure at the length test changes nothing";
}

TEST_F(TestRun, AnUnhandledRunTimeErrorShowsOneBoxAndEndsTheProgram) {
  folder.WriteMap(kRingMap);
  // A weapon-1 bullet at the right end of the 16-bit range: its next step
  // overflows in the bullet phase, which has no handler.
  Bullet& bullet = world.BulletTable(1);
  bullet.Active = -1;
  bullet.X = 32767;
  bullet.Y = 48;
  bullet.Direction = 0;
  bullet.Owner = 1;
  bullet.Weapon = 1;
  platform.on_yield = [&](std::int64_t frames) {
    if (frames > 100) StopRun(platform);
  };
  ClickLabel(window, "mnuNewTest");
  ASSERT_TRUE(window.ended().has_value());
  ASSERT_TRUE(window.ended()->cause.has_value()) << "ended by a run-time error";
  EXPECT_EQ(window.ended()->cause->code(), 6);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0], UnhandledErrorReport(RunError(ErrorNumber::Overflow)));
  EXPECT_NE(platform.boxes[0].find("6"), std::string::npos);
  EXPECT_EQ(platform.frames, 0);
}

TEST_F(TestRun, TheTracersReportKeepsItsTextAndEndsTheProgram) {
  // The tanks stand in cell (1, 1), walled off from the wave, which runs
  // open to the grid's edge and reads beyond it.
  folder.WriteMap({"##..", "#...", "...."});
  platform.on_yield = [&](std::int64_t frames) {
    if (frames > 100) StopRun(platform);  // a test that fails, not one that hangs
  };
  ClickLabel(window, "mnuNewTest");
  ASSERT_TRUE(window.ended().has_value());
  ASSERT_TRUE(window.ended()->cause.has_value()) << "ended by a run-time error";
  EXPECT_EQ(window.ended()->cause->code(), 9);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0], TraceErrorReport(RunError(ErrorNumber::IndexOutOfRange)));
  EXPECT_NE(platform.boxes[0].find("\r\nModule: mdlAI\r\nProc: AI_Trace_Route"), std::string::npos);
}

}  // namespace
}  // namespace vorlent::testing
