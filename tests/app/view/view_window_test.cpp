// The view as a person uses it, on an offscreen screen of 1280 x 1024: any
// map fits the screen and zooms, the status line names the frame painted,
// the mouse picks tanks and cells, the help lists every key, and a session
// played with the keyboard is written as a scenario that `ai_test run`
// replays to the state the view reached.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <csignal>
#include <nlohmann/json.hpp>

#include "app/run/state_json.h"
#include "app/view/frame_strip.h"
#include "app/view/legend_panel.h"
#include "shell/virtual_keys.h"
#include "tests/app/run_ai_test.h"
#include "tests/app/view/view_rig.h"
#include "tests/support/ascii_map.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

constexpr const char* kMaze = VORLENT_MAPS_DIR "/maze-63.map";

WorldView& Picture(FrmView& view) {
  auto* picture = view.findChild<WorldView*>("picWorld");
  EXPECT_NE(picture, nullptr);
  return *picture;
}

// The frame the status line's first line names.
int StatusFrame(const FrmView& view) {
  const QString first = view.status_text().section('\n', 0, 0);
  EXPECT_TRUE(first.startsWith("frame ")) << first.toStdString();
  return first.section(' ', 1, 1).toInt();
}

// Ctrl+wheel zooms; the plain wheel scrolls. Whether `widget` took it.
bool Wheel(QWidget& widget, QPoint at, int eighths, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
  QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, eighths), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&widget, &event);
  return event.isAccepted();
}

TEST(ViewWindow, TheLargeMazeOpensWithinTheScreenFittedAndZooms) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(available.size(), QSize(1280, 1024)) << "the test's screen";
  const Start maze = Sandbox(kMaze);
  ASSERT_EQ(maze.world.MapWidth, 65);
  ViewOptions options = Paused();
  FrmView view(maze.world, maze.keys, options);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_TRUE(available.contains(view.frameGeometry()))
      << "window " << view.frameGeometry().width() << "x" << view.frameGeometry().height();
  // The whole picture shows at once, zoomed out.
  EXPECT_TRUE(view.fitting());
  EXPECT_LT(view.zoom(), 1.0);
  auto* scroll = view.findChild<QScrollArea*>("scrWorld");
  ASSERT_NE(scroll, nullptr);
  WorldView& picture = Picture(view);
  EXPECT_LE(picture.width(), scroll->viewport()->width());
  EXPECT_LE(picture.height(), scroll->viewport()->height());
  EXPECT_GT(picture.height(), scroll->viewport()->height() * 9 / 10) << "and it uses the room it has";

  // Fitting follows the window's size.
  const double fitted = view.zoom();
  view.resize(view.width() - 300, view.height() - 300);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.zoom() < fitted; }, 2000));
  EXPECT_LE(picture.height(), scroll->viewport()->height());

  // Zooming in by key leaves fitting and brings scroll bars; out again and
  // by the wheel at a point.
  const double small = view.zoom();
  QTest::keyClick(&view, Qt::Key_Plus);
  EXPECT_FALSE(view.fitting());
  EXPECT_GT(view.zoom(), small);
  QTest::keyClick(&view, Qt::Key_1);
  EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  QTest::keyClick(&view, Qt::Key_Minus);
  EXPECT_LT(view.zoom(), 1.0);
  const double before_wheel = view.zoom();
  Wheel(picture, QPoint(40, 40), 120);
  EXPECT_GT(view.zoom(), before_wheel);
  Wheel(picture, QPoint(40, 40), -240);
  EXPECT_LT(view.zoom(), before_wheel);
  // The plain wheel scrolls down and keeps the zoom.
  const double zoom_before_scroll = view.zoom();
  const int top = scroll->verticalScrollBar()->value();
  ASSERT_LT(top, scroll->verticalScrollBar()->maximum());
  // The picture leaves it to the scroll area (a real wheel event goes on to
  // the parent; one a test sends does not).
  EXPECT_FALSE(Wheel(picture, QPoint(40, 40), -120, Qt::NoModifier));
  Wheel(*scroll->viewport(), picture.mapTo(scroll->viewport(), QPoint(40, 40)), -120, Qt::NoModifier);
  EXPECT_GT(scroll->verticalScrollBar()->value(), top);
  EXPECT_EQ(view.zoom(), zoom_before_scroll);
  // Shift+wheel: sideways.
  const int left = scroll->horizontalScrollBar()->value();
  ASSERT_LT(left, scroll->horizontalScrollBar()->maximum());
  EXPECT_TRUE(Wheel(picture, QPoint(40, 40), -120, Qt::ShiftModifier));
  EXPECT_EQ(scroll->horizontalScrollBar()->value(), std::min(left + 60, scroll->horizontalScrollBar()->maximum()));
  EXPECT_EQ(view.zoom(), zoom_before_scroll);
  QTest::keyClick(&view, Qt::Key_0);
  EXPECT_TRUE(view.fitting());
  EXPECT_NEAR(view.zoom(), small, 0.01);
}

TEST(ViewWindow, AGivenScaleBelowOneIsTakenAndASmallMapOpensLarge) {
  const Start sandbox = Sandbox();
  ViewOptions options = Paused();
  options.zoom = 0.5;
  FrmView half(sandbox.world, sandbox.keys, options);
  EXPECT_DOUBLE_EQ(half.zoom(), 0.5);
  EXPECT_FALSE(half.fitting());
  EXPECT_EQ(Picture(half).size(), QSize(320, 240));  // 640 x 480 halved; the frame strip is the window's
  // Without a scale a small map is shown at a whole zoom that fits.
  FrmView usual(sandbox.world, sandbox.keys, Paused());
  EXPECT_GE(usual.zoom(), 1.0);
  EXPECT_EQ(usual.zoom(), std::floor(usual.zoom()));
}

TEST(ViewWindow, TheStatusLineNamesTheFramePaintedWhilePlayingAndPaused) {
  const Start sandbox = Sandbox();
  ViewOptions options = Paused();
  options.play = true;
  options.speed = ViewSpeed::kFastest;
  FrmView view(sandbox.world, sandbox.keys, options);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  WorldView& picture = Picture(view);
  for (int k = 0; k < 10; ++k) {
    QTest::qWait(30);
    picture.grab();  // paints what the picture shows now
    EXPECT_EQ(StatusFrame(view), picture.painted_frame()) << "look " << k;
  }
  EXPECT_GT(view.session().frame(), 0);
  EXPECT_FALSE(view.status_text().contains("paused"));
  // Paused: the status line says so and the strip under the picture
  // carries a badge.
  auto* strip = view.findChild<FrameStrip*>("frameStrip");
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->BadgeRect().isEmpty());
  const QImage playing = strip->grab().toImage();
  view.TogglePlay();
  const QImage paused = strip->grab().toImage();
  EXPECT_TRUE(view.status_text().section('\n', 0, 0).contains("paused"));
  EXPECT_EQ(StatusFrame(view), picture.painted_frame());
  const QRect badge = strip->BadgeRect();
  ASSERT_FALSE(badge.isEmpty());
  EXPECT_NE(paused.copy(badge), playing.copy(badge)) << "a paused badge";
  EXPECT_TRUE(strip->text().startsWith("frame " + QString::number(picture.painted_frame())))
      << strip->text().toStdString();
}

TEST(ViewWindow, AClickOnATankShowsItsWaveAndPointingAtACellNamesIt) {
  const Start sandbox = Sandbox();
  FrmView view(sandbox.world, sandbox.keys, Paused());
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  WorldView& picture = Picture(view);
  // F9 before the first frame: no wave exists yet, and the status says so.
  QTest::keyClick(&view, Qt::Key_F9);
  EXPECT_EQ(view.wave_tank(), 0);
  EXPECT_TRUE(view.status_text().contains("no tank has a wave yet")) << view.status_text().toStdString();
  view.StepOnce();
  const auto at = [&](int x, int y) {
    return QPoint(static_cast<int>(x * view.zoom()), static_cast<int>(y * view.zoom()));
  };
  const Tank& four = view.session().world().TankTable(4);
  QTest::mouseClick(&picture, Qt::LeftButton, Qt::NoModifier, at(four.X, four.Y));
  EXPECT_EQ(view.wave_tank(), 4);
  EXPECT_TRUE(view.status_text().contains("wave of tank 4"));
  EXPECT_FALSE(view.status_text().contains("not traced"));
  // Tank 1 is one the AI never traces.
  const Tank& one = view.session().world().TankTable(1);
  QTest::mouseClick(&picture, Qt::LeftButton, Qt::NoModifier, at(one.X + 10, one.Y - 10));
  EXPECT_EQ(view.wave_tank(), 1);
  EXPECT_TRUE(view.status_text().contains("tank 1: not traced by the AI")) << view.status_text().toStdString();
  // A click beside every tank keeps the wave.
  QTest::mouseClick(&picture, Qt::LeftButton, Qt::NoModifier, at(8, 8));
  EXPECT_EQ(view.wave_tank(), 1);

  // Pointing: column, row and tile; with a wave shown its code there.
  view.SetWaveTank(4);
  QTest::mouseMove(&picture, at(2 * 32 - 16, 2 * 32 - 16));
  const QString cell = view.status_text().section('\n', 1, 1);
  // The sandbox puts tank 1 on the target: the read-out names it too.
  EXPECT_EQ(cell, "column 2, row 2: tile " + QString::number(view.session().world().Map.Get(2, 2)) +
                      ", the target; tank 1 (team " + QString::number(one.Team) + ")");
  QTest::mouseMove(&picture, at(3 * 32 - 16, 2 * 32 - 16));
  const std::uint8_t code = *view.session().world().RouteTable(4).Grid.Find(3, 2);
  ASSERT_GE(code, 1);
  ASSERT_LE(code, 129);
  EXPECT_TRUE(view.status_text().section('\n', 1, 1).endsWith(", distance " + QString::number(code)))
      << view.status_text().toStdString();
}

TEST(ViewWindow, TheHelpListsEveryKeyAndTheToolbarStaysPut) {
  const Start sandbox = Sandbox();
  FrmView view(sandbox.world, sandbox.keys, Paused());
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QString keys;
  for (const KeyHelp& key : view.KeyList()) keys += key.first + ", ";
  std::vector<int> slot_keys;
  for (const SandboxKeys& k : kSandboxKeys) slot_keys.insert(slot_keys.end(), {k.up, k.down, k.left, k.right, k.fire});
  for (const QAction* action : view.findChildren<QAction*>()) {
    for (const QKeySequence& shortcut : action->shortcuts()) {
      SCOPED_TRACE(shortcut.toString().toStdString());
      EXPECT_TRUE(keys.contains(shortcut.toString() + ","));
      // The window's own keys never take one from the sandbox's slots.
      const int code = VirtualKeyOf(shortcut[0].key(), false);
      EXPECT_EQ(std::count(slot_keys.begin(), slot_keys.end(), code), 0);
    }
  }
  EXPECT_TRUE(keys.contains("W S A D, Q")) << keys.toStdString();
  QTest::keyClick(&view, Qt::Key_F1);
  EXPECT_TRUE(Picture(view).help_shown());
  QTest::keyClick(&view, Qt::Key_Question);
  EXPECT_FALSE(Picture(view).help_shown());

  // Play and Pause: what follows the button keeps its place.
  auto* bar = view.findChild<QToolBar*>("barRun");
  QWidget* step = bar->widgetForAction(view.findChild<QAction*>("actStep"));
  ASSERT_NE(step, nullptr);
  const int x = step->x();
  view.TogglePlay();
  QCoreApplication::processEvents();
  EXPECT_EQ(step->x(), x);
  view.TogglePlay();
}

TEST(ViewWindow, ThePicturesCopyOfTheMapChangesOnlyWithTheMap) {
  // Each refresh copies the world for the picture; a map copied again
  // would be a new grid to the painter, which would draw every tile anew.
  Start start = FromScenario(R"({"map": {"width": 8, "height": 1, "tiles": [[0, 0, 0, 0, 0, 0, 5, 0]]},
    "tanks": [{"index": 1, "x": 16, "y": 16, "alive": true, "team": 1}],
    "bullets": [{"index": 1, "active": true, "x": 40, "y": 16, "direction": 0, "owner": 1, "weapon": 1}]})");
  FrmView view(start.world, start.keys, Paused());
  WorldView& picture = Picture(view);
  view.StepOnce();
  const std::uint64_t first = picture.shown_world().Map.revision();
  ASSERT_EQ(picture.shown_world().Map.Get(7, 1), 5);
  view.StepOnce();
  ASSERT_EQ(picture.shown_world().Map.Get(7, 1), 5) << "the bullet has not reached the brick yet";
  EXPECT_EQ(picture.shown_world().Map.revision(), first);
  for (int f = 0; f < 20 && picture.shown_world().Map.Get(7, 1) == 5; ++f) view.StepOnce();
  EXPECT_EQ(picture.shown_world().Map.Get(7, 1), 6) << "the shot brick shows";
  EXPECT_NE(picture.shown_world().Map.revision(), first);
}

TEST(ViewWindow, TheLegendShowsEachTanksFrags) {
  Start start = FromScenario(R"({"map": {"width": 3, "height": 1, "tiles": [[0, 0, 0]]},
    "tanks": [{"index": 2, "x": 48, "y": 16, "alive": true, "team": 5, "frags": 7}]})");
  FrmView view(start.world, start.keys, Paused());
  auto* legend = view.findChild<LegendPanel*>("legend");
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(legend->TankLine(2), "2  team 5  frags 7");
  EXPECT_EQ(legend->TankLine(3), "3  team 0  frags 0  dead");
}

// The tile lines are made from the tile rules' names: each says its class
// and what the rules do with it.
TEST(ViewWindow, TheLegendSaysWhatEachTileDoes) {
  Start start = FromScenario(R"({"map": {"width": 3, "height": 1, "tiles": [[0, 0, 0]]}})");
  FrmView view(start.world, start.keys, Paused());
  auto* legend = view.findChild<LegendPanel*>("legend");
  ASSERT_NE(legend, nullptr);
  legend->grab();  // paints it
  std::vector<QString> tiles;
  for (const auto& [box, text] : legend->painted_lines()) {
    if (text == "Tanks (colour: team)") break;
    if (text != "Tiles") tiles.push_back(text);
  }
  EXPECT_EQ(tiles, (std::vector<QString>{"0 floor (1, 2 alike)", "3 stone: stops tanks", "4 steel: stops bullets",
                                         "5 brick: shot to 6", "6, 7 brick: then floor", "8-255 other floor",
                                         "outside the map"}));
}

// A small open map, the sandbox's two slots on it and ten targets.
Start OpenField() {
  Start start;
  testing::DrawMap(start.world, {
                                    "@@@@@@@@@@@@",
                                    "@..........@",
                                    "@..........@",
                                    "@..........@",
                                    "@..........@",
                                    "@@@@@@@@@@@@",
                                });
  SetUpSandbox(start.world);
  return start;
}

TEST(ViewWindow, ASessionPlayedOnBothSlotsIsRecordedAndRunReplaysItToTheSameState) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST is not set";
  testing::TempDir dir;
  const std::string recording = (dir.path() / "session.json").string();
  const Start field = OpenField();
  ViewOptions options = Paused();
  options.record_path = recording;
  auto view = std::make_unique<FrmView>(field.world, field.keys, options);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  QWidget& picture = Picture(*view);
  const auto frames = [&](int n) {
    for (int f = 0; f < n; ++f) view->StepOnce();
  };
  // Slot 1 down and firing, slot 2 left; then a tap between two frames;
  // then slot 2 up and firing while slot 1 turns right.
  QTest::keyPress(&picture, Qt::Key_Down);
  QTest::keyPress(&picture, Qt::Key_A);
  frames(6);
  QTest::keyPress(&picture, Qt::Key_Return);
  frames(3);
  QTest::keyRelease(&picture, Qt::Key_Return);
  QTest::keyRelease(&picture, Qt::Key_Down);
  QTest::keyClick(&picture, Qt::Key_Right);  // down and up before the next frame
  frames(2);
  QTest::keyRelease(&picture, Qt::Key_A);
  QTest::keyPress(&picture, Qt::Key_W);
  QTest::keyPress(&picture, Qt::Key_Q);
  QTest::keyPress(&picture, Qt::Key_Right);
  frames(12);
  for (const Qt::Key key : {Qt::Key_W, Qt::Key_Q, Qt::Key_Right}) QTest::keyRelease(&picture, key);
  frames(40);
  const nlohmann::json reached = ViewState(*view);
  EXPECT_NE(reached["tanks"][0]["y"], RunState(field, 63)["tanks"][0]["y"]) << "the keys moved tank 1";
  EXPECT_NE(reached["tanks"][1]["x"], RunState(field, 63)["tanks"][1]["x"]) << "and tank 2";
  const std::string state = (dir.path() / "state.json").string();
  std::string error;
  ASSERT_TRUE(
      WriteWholeFile(state, StateJsonText(view->session().world(), view->session().frame(), std::nullopt), error))
      << error;
  view->close();  // writes the recording
  view.reset();

  const testing::ProgramResult replay = testing::RunAiTest({"run", recording, "--expect", state});
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(nlohmann::json::parse(replay.out), reached);
  const nlohmann::json scenario = nlohmann::json::parse(testing::ReadWhole(recording));
  EXPECT_EQ(scenario["frames"], 63);
  // Frame 1: Down of slot 1 and A of slot 2, as asked and held.
  EXPECT_EQ(scenario["keys"][0], (nlohmann::json{{"frame", 1}, {"down", {0x28, 0x41}}}));

  // The view plays the recording's keys back on its slots.
  const Start again = FromScenario(testing::ReadWhole(recording));
  FrmView playback(again.world, again.keys, Paused());
  for (int f = 0; f < 63; ++f) playback.StepOnce();
  EXPECT_EQ(ViewState(playback), reached);
}

TEST(ViewWindow, F10WritesTheRecordingSoFarAndAFailedWriteIsReported) {
  testing::TempDir dir;
  const Start field = OpenField();
  ViewOptions options = Paused();
  options.record_path = (dir.path() / "now.json").string();
  FrmView view(field.world, field.keys, options);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  for (int f = 0; f < 5; ++f) view.StepOnce();
  QTest::keyClick(&view, Qt::Key_F10);
  EXPECT_EQ(view.record_error(), "");
  EXPECT_TRUE(view.status_text().contains("recorded 5 frames to")) << view.status_text().toStdString();
  EXPECT_EQ(nlohmann::json::parse(testing::ReadWhole(options.record_path))["frames"], 5);

  ViewOptions nowhere = options;
  nowhere.record_path = (dir.path() / "missing" / "x.json").string();
  FrmView broken(field.world, field.keys, nowhere);
  EXPECT_FALSE(broken.SaveRecording());
  EXPECT_NE(broken.record_error().find("cannot write the recording"), std::string::npos) << broken.record_error();
}

}  // namespace
}  // namespace vorlent

namespace vorlent {
namespace {

// Keys pressed and released, then frames run.
struct Beat {
  std::vector<Qt::Key> press;
  std::vector<Qt::Key> release;
  int frames;
};

// Plays `beats` on the sandbox of `map` with `--record` and writes the
// recording and the state the view reached as NAME.json and NAME.state.json
// into the examples folder. Run by hand, after a change that alters either:
//   build/tests/app/view/view_tests --gtest_also_run_disabled_tests
//     --gtest_filter='*WritesTheExampleSessions'
void RecordExample(const std::string& name, const std::string& map, const std::vector<Beat>& beats) {
  const Start start = Sandbox(map);
  ViewOptions options = Paused();
  options.record_path = std::string(VORLENT_EXAMPLES_DIR) + "/" + name + ".json";
  FrmView view(start.world, start.keys, options);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QWidget& picture = Picture(view);
  for (const Beat& beat : beats) {
    for (const Qt::Key key : beat.press) QTest::keyPress(&picture, key);
    for (const Qt::Key key : beat.release) QTest::keyRelease(&picture, key);
    for (int f = 0; f < beat.frames; ++f) view.StepOnce();
  }
  ASSERT_TRUE(view.SaveRecording()) << view.record_error();
  std::string error;
  ASSERT_TRUE(WriteWholeFile(
      std::string(VORLENT_EXAMPLES_DIR) + "/" + name + ".state.json",
      StateJsonText(view.session().world(), view.session().frame(), view.session().failure()) + "\n", error))
      << error;
}

TEST(ExampleSessions, DISABLED_WritesTheExampleSessions) {
  // The default map: tank 1 drives right along row 2 firing at tank 2,
  // which backs away downwards, then turns and fires back.
  RecordExample("session-duel", VORLENT_DEFAULT_MAP,
                {{{Qt::Key_Right, Qt::Key_Return}, {}, 20},
                 {{Qt::Key_S}, {}, 25},
                 {{}, {Qt::Key_S}, 5},
                 {{Qt::Key_A, Qt::Key_Q}, {Qt::Key_Right}, 30},
                 {{}, {Qt::Key_A, Qt::Key_Return}, 60},
                 {{Qt::Key_Up}, {Qt::Key_Q}, 20},
                 {{}, {Qt::Key_Up}, 40}});
  // A cave: tank 2 explores with W A S D and fires Q, tank 1 taps its keys.
  RecordExample("session-cave", VORLENT_MAPS_DIR "/den407-crop.map",
                {{{Qt::Key_D}, {}, 30},
                 {{Qt::Key_W, Qt::Key_Q}, {Qt::Key_D}, 25},
                 {{Qt::Key_Down}, {Qt::Key_Down, Qt::Key_W}, 1},
                 {{Qt::Key_A}, {Qt::Key_Q}, 40},
                 {{Qt::Key_Left, Qt::Key_Return}, {Qt::Key_Left}, 2},
                 {{Qt::Key_S}, {Qt::Key_A, Qt::Key_Return}, 35},
                 {{}, {Qt::Key_S}, 60}});
}

}  // namespace
}  // namespace vorlent

namespace vorlent {
namespace {

TEST(ViewSession, KeysHeldAreKeptFrameByFrameAsTheyAnswered) {
  // Slot 1 only, on an open field: Up for frames 1..5, Up and fire for 6
  // and 7, nothing in 8, Up again in 9 and 10.
  Start start = FromScenario(R"({"map": {"width": 6, "height": 6, "tiles": [[0,0,0,0,0,0],[0,0,0,0,0,0],
    [0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0]]},
    "tanks": [{"index": 1, "x": 80, "y": 150, "alive": true, "team": 1}],
    "players": [{"index": 1, "active": true, "keyUp": 38, "keyDown": 40, "keyLeft": 37, "keyRight": 39, "keyFire": 13}]})");
  KeyStateTable live;
  ViewSession session(start.world, start.keys, live);
  PressKey(live, 38);
  for (int f = 1; f <= 5; ++f) session.Step();
  PressKey(live, 13);
  for (int f = 6; f <= 7; ++f) session.Step();
  ReleaseKey(live, 38);
  ReleaseKey(live, 13);
  session.Step();
  PressKey(live, 38);
  for (int f = 9; f <= 10; ++f) session.Step();
  KeyScript expected;
  for (const int f : {1, 2, 3, 4, 5, 9, 10}) expected[f] = {38};
  for (const int f : {6, 7}) expected[f] = {13, 38};
  EXPECT_EQ(session.played_keys(), expected);
  EXPECT_EQ(session.played_key_frames(), 9);
  EXPECT_EQ(session.played_frames(), 10);
  session.Restart();
  EXPECT_TRUE(session.played_keys().empty()) << "a restart starts a new recording";
}

TEST(ViewSession, AKeyTappedBetweenFramesAnswersAlikeForEverySlotThatAsksForIt) {
  // Slots 1 and 2 both move up on W. A tap (pressed and released before
  // the frame) is seen by both, as the recorded frame then replays it.
  Start start = FromScenario(R"({"map": {"width": 6, "height": 6, "tiles": [[0,0,0,0,0,0],[0,0,0,0,0,0],
    [0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0]]},
    "tanks": [{"index": 1, "x": 48, "y": 150, "alive": true}, {"index": 2, "x": 144, "y": 150, "alive": true}],
    "players": [{"index": 1, "active": true, "keyUp": 87}, {"index": 2, "active": true, "keyUp": 87}]})");
  KeyStateTable live;
  ViewSession session(start.world, start.keys, live);
  PressKey(live, 87);
  ReleaseKey(live, 87);
  session.Step();
  EXPECT_EQ(session.world().TankTable(1).Y, 147);
  EXPECT_EQ(session.world().TankTable(2).Y, 147);
  Start replay = start;
  replay.keys = session.played_keys();
  EXPECT_EQ(ViewStateOf(session), RunState(replay, 1));
}

}  // namespace
}  // namespace vorlent

namespace vorlent {
namespace {

TEST(ViewCommand, AnEndingSignalClosesTheWindowSoTheRecordingIsWritten) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST is not set";
  testing::TempDir dir;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string recording = (dir.path() / ("ended-" + std::to_string(signal) + ".json")).string();
    testing::RunOptions options;
    options.signal = signal;
    options.signal_after = std::chrono::milliseconds(1500);
    options.env = {{"QT_QPA_PLATFORM", "offscreen"}};
    const testing::ProgramResult r =
        testing::RunProgramWith({testing::AiTest(), "view", VORLENT_DEFAULT_MAP, "--record", recording}, options);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, signal) << "ended by the signal, as every command is: " << r.err;
    ASSERT_TRUE(std::filesystem::exists(recording)) << r.err;
    const nlohmann::json scenario = nlohmann::json::parse(testing::ReadWhole(recording));
    EXPECT_GT(scenario["frames"].get<int>(), 0) << "the view played until the signal";
    const testing::ProgramResult replay = testing::RunAiTest({"run", recording});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(nlohmann::json::parse(replay.out)["frames"], scenario["frames"]);
  }
}

// A recording that cannot be written is refused before the window opens,
// not after the session was played; the destination is left as it was.
TEST(ViewCommand, AnUnwritableRecordingIsRefusedBeforeTheSessionStarts) {
  if (testing::AiTest().empty()) GTEST_SKIP() << "VORLENT_AI_TEST is not set";
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder.json");
  const struct {
    const char* name;
    std::string path;
    const char* reason;
  } cases[] = {
      {"a folder that is not there", (dir.path() / "none" / "r.json").string(), "No such file or directory"},
      {"a folder", (dir.path() / "folder.json").string(), "Is a directory"},
      {"a name too long", (dir.path() / std::string(300, 'n')).string(), "File name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RunOptions options;
    options.timeout = std::chrono::seconds(10);  // the window would stay open until closed
    options.env = {{"QT_QPA_PLATFORM", "offscreen"}};
    const testing::ProgramResult r =
        testing::RunProgramWith({testing::AiTest(), "view", VORLENT_DEFAULT_MAP, "--record", c.path}, options);
    ASSERT_FALSE(r.timed_out) << "the view opened";
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_EQ(r.err, "ai_test view: cannot write the recording " + c.path + ": " + c.reason + "\n");
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"folder.json"}) << "no temporary file left";
}

}  // namespace
}  // namespace vorlent
