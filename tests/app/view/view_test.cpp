// The view window on the offscreen platform: its steps are the runner's
// frames, its keys are the script's keys, a run-time error stops it with
// the report shown, and the sandbox puts its tanks where they can move.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/cli/file_text.h"
#include "app/run/scenario.h"
#include "app/run/scenario_run.h"
#include "app/view/frm_view.h"
#include "app/view/sandbox.h"
#include "sim/tank_motion.h"
#include "tests/app/view/view_rig.h"
#include "tests/support/ascii_map.h"
#include "world/geometry.h"
#include "world/map_loader.h"

namespace vorlent {
namespace {

TEST(View, SingleStepsLeaveTheWorldThatRunLeaves) {
  const struct {
    const char* name;
    Start start;
    std::vector<std::int32_t> frames;
  } cases[] = {{"duel", Duel(), {1, 11, 75, 90}}, {"sandbox", Sandbox(), {1, 40}}};
  for (const auto& c : cases) {
    for (const std::int32_t n : c.frames) {
      SCOPED_TRACE(std::string(c.name) + " frames " + std::to_string(n));
      FrmView view(c.start.world, c.start.keys, Paused());
      for (std::int32_t f = 0; f < n; ++f) view.StepOnce();
      EXPECT_EQ(ViewState(view), RunState(c.start, n));
      // Restart goes back to the start: the same frames again give the same world.
      view.Restart();
      EXPECT_EQ(ViewState(view), RunState(c.start, 0));
      for (std::int32_t f = 0; f < n; ++f) view.StepOnce();
      EXPECT_EQ(ViewState(view), RunState(c.start, n));
    }
  }
}

TEST(View, HeldKeysSteerTheSlotsAsTheScriptsKeysDo) {
  // Slot 1 (arrows, Enter) and slot 2 (W A S D, Q) of the sandbox on a
  // small open map: down for slot 1 and left for slot 2 for 10 frames, then
  // up with fire for slot 1 and fire for slot 2, several keys at once.
  Start start;
  testing::DrawMap(start.world, {
                                    "@@@@@@@@@@",
                                    "@........@",
                                    "@........@",
                                    "@........@",
                                    "@@@@@@@@@@",
                                });
  SetUpSandbox(start.world);
  Start scripted = start;
  for (std::int32_t f = 1; f <= 10; ++f) scripted.keys[f] = {0x28, 'A'};
  for (std::int32_t f = 11; f <= 15; ++f) scripted.keys[f] = {0x0D, 0x26, 'Q'};

  FrmView view(start.world, start.keys, Paused());
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QWidget* picture = view.findChild<QWidget*>("picWorld");
  ASSERT_NE(picture, nullptr);
  QTest::keyPress(picture, Qt::Key_Down);
  QTest::keyPress(picture, Qt::Key_A);
  for (int f = 1; f <= 10; ++f) view.StepOnce();
  QTest::keyRelease(picture, Qt::Key_Down);
  QTest::keyRelease(picture, Qt::Key_A);
  QTest::keyPress(picture, Qt::Key_Up);
  QTest::keyPress(picture, Qt::Key_Return);
  QTest::keyPress(picture, Qt::Key_Q);
  for (int f = 11; f <= 15; ++f) view.StepOnce();
  for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Return, Qt::Key_Q}) QTest::keyRelease(picture, key);

  const nlohmann::json by_script = RunState(scripted, 15);
  EXPECT_EQ(ViewState(view), by_script);
  // The keys did something: both tanks moved and fired.
  const nlohmann::json idle = RunState(start, 15);
  EXPECT_NE(by_script["tanks"][0]["y"], idle["tanks"][0]["y"]);
  EXPECT_NE(by_script["tanks"][1]["x"], idle["tanks"][1]["x"]);
  EXPECT_NE(by_script["tanks"][0]["reload1"], 0);
  EXPECT_NE(by_script["tanks"][1]["reload1"], 0);
}

TEST(View, LiveKeysAddToTheScenariosScript) {
  // The duel's script holds fire in frame 1; a live Up held for 5 frames
  // moves tank 1 as well, as a script holding both would.
  Start duel = Duel();
  Start both = duel;
  for (std::int32_t f = 1; f <= 5; ++f) both.keys[f].push_back(0x26);
  for (auto& [frame, codes] : both.keys) std::sort(codes.begin(), codes.end());
  FrmView view(duel.world, duel.keys, Paused());
  QTest::keyPress(&view, Qt::Key_Up);
  for (int f = 1; f <= 5; ++f) view.StepOnce();
  QTest::keyRelease(&view, Qt::Key_Up);
  EXPECT_EQ(ViewState(view), RunState(both, 5));
  EXPECT_NE(ViewState(view), RunState(duel, 5));
}

TEST(View, RunTimeErrorShowsItsReportAndStopsTheRun) {
  const Start start = FromScenario(R"({"map": {"width": 2, "height": 1, "tiles": [[0, 0]]},
    "tanks": [{"index": 1, "x": 32767, "y": 16, "alive": true}],
    "players": [{"index": 1, "active": true, "keyRight": 39}], "keys": [{"frame": 2, "down": [39]}]})");
  FrmView view(start.world, start.keys, Paused());
  view.show();
  view.StepOnce();
  EXPECT_EQ(view.error_text(), "");
  view.StepOnce();  // frame 2 overflows
  ASSERT_TRUE(view.session().failure().has_value());
  EXPECT_EQ(view.session().failure()->number, 6);
  EXPECT_EQ(view.session().frame(), 1);
  EXPECT_NE(view.error_text().indexOf(QString::fromStdString(view.session().failure()->report)), -1)
      << view.error_text().toStdString();
  EXPECT_EQ(ViewState(view), RunState(start, 2)) << "the state at the error, as run prints it";
  // Stopped: neither a step nor play runs on, and the window stays open.
  view.StepOnce();
  view.TogglePlay();
  EXPECT_FALSE(view.playing());
  EXPECT_EQ(view.session().frame(), 1);
  EXPECT_TRUE(view.isVisible());
  view.Restart();
  EXPECT_FALSE(view.session().failure().has_value());
  EXPECT_EQ(view.error_text(), "");
  view.StepOnce();
  EXPECT_EQ(view.session().frame(), 1);
}

TEST(View, PlayingPausesAtTheScenariosLastFrame) {
  const Start duel = Duel();
  ViewOptions options = Paused();
  options.play = true;
  options.speed = ViewSpeed::kFastest;
  options.pause_at = 75;
  FrmView view(duel.world, duel.keys, options);
  EXPECT_TRUE(view.playing());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.playing(); }, 20000));
  EXPECT_EQ(view.session().frame(), 75);
  EXPECT_EQ(ViewState(view), RunState(duel, 75));
  // Play again goes on beyond the scenario's frames.
  view.TogglePlay();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.session().frame() > 80; }, 20000));
}

TEST(View, ToolbarKeysAreNoneOfTheSlotsKeysAndWork) {
  const Start sandbox = Sandbox();
  const std::vector<int> toolbar_keys = {0x74, 0x75, 0x76, 0x77, 0x78};  // F5..F9
  for (const SandboxKeys& k : kSandboxKeys) {
    for (const i16 code : {k.up, k.down, k.left, k.right, k.fire})
      EXPECT_EQ(std::count(toolbar_keys.begin(), toolbar_keys.end(), code), 0) << code;
  }
  FrmView view(sandbox.world, sandbox.keys, Paused());
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  QTest::keyClick(&view, Qt::Key_F6);
  QTest::keyClick(&view, Qt::Key_F6);
  EXPECT_EQ(view.session().frame(), 2);
  QTest::keyClick(&view, Qt::Key_F7);
  EXPECT_EQ(view.speed(), ViewSpeed::kFastest);
  QTest::keyClick(&view, Qt::Key_F9);  // the first tank with a wave: 3
  EXPECT_EQ(view.wave_tank(), 3);
  QTest::keyClick(&view, Qt::Key_F8);
  EXPECT_EQ(view.session().frame(), 0);
  QTest::keyClick(&view, Qt::Key_F5);
  EXPECT_TRUE(view.playing());
  QTest::keyClick(&view, Qt::Key_F5);
  EXPECT_FALSE(view.playing());
}

TEST(Sandbox, TanksStandClearOnOpenCellsAndTwoSlotsHaveTheDocumentedKeys) {
  Start start = Sandbox();
  World& world = start.world;
  for (int i = 1; i <= kTanks; ++i) {
    SCOPED_TRACE(i);
    const Tank& t = world.TankTable(i);
    ASSERT_NE(t.Alive, 0);
    EXPECT_EQ(t.Team, i);
    EXPECT_EQ(t.X, t.SpawnX * 32 - 16);
    EXPECT_EQ(t.Y, t.SpawnY * 32 - 16);
    EXPECT_FALSE(IsBlockingTile(world.Map.Get(t.SpawnX, t.SpawnY)));
    EXPECT_FALSE(TestTank(world, static_cast<i16>(i)));
  }
  const PlayerSlot& one = world.PlayerTable(1);
  EXPECT_NE(one.Active, 0);
  EXPECT_EQ((std::vector<int>{one.KeyUp, one.KeyDown, one.KeyLeft, one.KeyRight, one.KeyFire}),
            (std::vector<int>{0x26, 0x28, 0x25, 0x27, 0x0D}));
  const PlayerSlot& two = world.PlayerTable(2);
  EXPECT_EQ((std::vector<int>{two.KeyUp, two.KeyDown, two.KeyLeft, two.KeyRight, two.KeyFire}),
            (std::vector<int>{'W', 'S', 'A', 'D', 'Q'}));
  for (int i = 3; i <= kTanks; ++i) EXPECT_EQ(world.PlayerTable(i).Active, 0);

  // Fewer open cells than tanks: as many tanks as fit, the rest dead.
  World small;
  testing::DrawMap(small, {
                              "@@@@@",
                              "@.@.@",
                              "@@.@@",
                              "@@@@@",
                          });
  EXPECT_EQ(SetUpSandbox(small), 3);
  EXPECT_EQ(small.TankTable(4).Alive, 0);
}

}  // namespace
}  // namespace vorlent

int main(int argc, char** argv) {
  // The offscreen platform on the screen CTest gives these tests, 1280 x 1024.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VORLENT_SCREEN_CONFIG);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
