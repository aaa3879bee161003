// The test run of the core, as the window and the headless bench start it:
// the load, "Немогу", the loop, the unhandled-error report, the end, and a
// start served while a run is going.
#include "sim/test_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/route_trace.h"
#include "tests/support/fake_platform.h"
#include "tests/support/ring_maps.h"
#include "tests/support/temp_dir.h"

namespace vorlent {
namespace {

using testing::FakePlatform;
using testing::kRingMap;
using testing::kWideRingMap;

// A world, a test platform and a test run over them, with map files to load.
struct RunRig {
  testing::TempDir dir;
  World world;
  FakePlatform platform;
  std::int32_t frame_count = 0;
  TestRun run{world, platform, frame_count};

  std::string Map(const char* name, const testing::MapRows& rows) const {
    return dir.Write(name, testing::MapFileOf(rows));
  }
  std::string Bytes(const char* name, const std::vector<std::uint8_t>& bytes) const { return dir.Write(name, bytes); }
  // Ends the program from a yield once `frames` frames have been counted.
  void StopAfter(std::int32_t frames) {
    platform.on_yield = [this, frames] {
      if (run.running && frame_count >= frames) platform.EndProgram(nullptr);
    };
  }
};

TEST(TestRun, AFailedLoadShowsTheLoadersBoxThenCannotUnlessTheBenchAsksForItsOwnAlone) {
  for (const bool cannot_box : {true, false}) {
    SCOPED_TRACE(cannot_box);
    RunRig rig;
    rig.run.options.cannot_start_box = cannot_box;
    bool started = false;
    rig.run.options.on_start = [&] { started = true; };
    EXPECT_EQ(RunTest(rig.run, rig.Bytes("short.map", {0x4D, 0, 0})), TestEnd::kNotStarted);
    std::vector<std::string> boxes{"Error "};
    if (cannot_box) boxes.push_back("Немогу");
    EXPECT_EQ(rig.platform.boxes, boxes);
    EXPECT_FALSE(started);
    EXPECT_FALSE(rig.run.running);
    EXPECT_FALSE(rig.run.ended.has_value());
    EXPECT_EQ(rig.frame_count, 0);
  }
}

TEST(TestRun, RunsFramesUntilThePlatformEndsTheProgram) {
  RunRig rig;
  const std::string path = rig.Map("ring.map", kRingMap);
  std::int32_t frames_at_start = -1;
  int starts = 0;
  rig.run.options.on_start = [&] {
    ++starts;
    frames_at_start = rig.frame_count;
    EXPECT_EQ(rig.world.MapWidth, 5) << "after the load";
    rig.StopAfter(4);
  };
  EXPECT_EQ(RunTest(rig.run, path), TestEnd::kEnded);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(frames_at_start, 0);
  EXPECT_EQ(rig.frame_count, 4);
  ASSERT_TRUE(rig.run.ended.has_value());
  EXPECT_FALSE(rig.run.ended->cause.has_value()) << "asked to end";
  EXPECT_FALSE(rig.run.running);
  EXPECT_TRUE(rig.platform.boxes.empty());
  EXPECT_TRUE(rig.world.RouteTable(12).Grid.exists());
}

TEST(TestRun, AnUnhandledErrorShowsTheStandardReportAndEndsTheProgramWithIt) {
  RunRig rig;
  const std::string path = rig.Map("ring.map", kRingMap);
  // A weapon-1 bullet at the right end of the 16-bit range: its next step
  // overflows in the bullet phase, which has no handler.
  rig.world.BulletTable(1) = Bullet{kTrue, 32767, 48, 0, 0, 0, 1, 1};
  rig.StopAfter(100);  // a test that fails, not one that hangs
  EXPECT_EQ(RunTest(rig.run, path), TestEnd::kEnded);
  ASSERT_TRUE(rig.run.ended.has_value());
  ASSERT_TRUE(rig.run.ended->cause.has_value());
  EXPECT_EQ(rig.run.ended->cause->number(), ErrorNumber::Overflow);
  EXPECT_EQ(rig.platform.boxes, std::vector<std::string>{UnhandledErrorReport(RunError(ErrorNumber::Overflow))});
  EXPECT_EQ(rig.frame_count, 0);
}

TEST(TestRun, TheTracersOwnReportEndsTheProgramWithoutASecondBox) {
  RunRig rig;
  // The tanks stand in cell (1, 1), walled off from the wave, which runs
  // open to the grid's edge and reads beyond it.
  const std::string path = rig.Map("open.map", {"##..", "#...", "...."});
  rig.StopAfter(100);
  EXPECT_EQ(RunTest(rig.run, path), TestEnd::kEnded);
  ASSERT_TRUE(rig.run.ended.has_value());
  ASSERT_TRUE(rig.run.ended->cause.has_value());
  EXPECT_EQ(rig.run.ended->cause->number(), ErrorNumber::IndexOutOfRange);
  EXPECT_EQ(rig.platform.boxes, std::vector<std::string>{TraceErrorReport(RunError(ErrorNumber::IndexOutOfRange))});
}

TEST(TestRun, AStartDuringARunReloadsTheMapAndTheRunningLoopGoesOn) {
  const struct {
    const char* what;
    bool reload_loads;
    std::vector<std::string> boxes;
    int width_after;
  } cases[] = {
      {"reload that loads", true, {}, 7},
      {"reload that fails", false, {"Error ", "Немогу"}, 5},  // a failure at the length test changes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunRig rig;
    const std::string first = rig.Map("ring.map", kRingMap);
    const std::string second =
        c.reload_loads ? rig.Map("wide.map", kWideRingMap) : rig.Bytes("short.map", {0x4D, 0, 0});
    int starts = 0;
    bool reloading = false;  // the reload's own load yields too
    std::optional<TestEnd> reload;
    rig.run.options.on_start = [&] { ++starts; };
    rig.world.TankTable(5).Frags = 7;  // a table the reload must keep
    rig.platform.on_yield = [&] {
      if (!rig.run.running) return;
      if (rig.frame_count == 2 && !reloading) {
        reloading = true;
        reload = RunTest(rig.run, second);
      }
      if (rig.frame_count >= 6) rig.platform.EndProgram(nullptr);
    };
    EXPECT_EQ(RunTest(rig.run, first), TestEnd::kEnded);
    EXPECT_EQ(reload, TestEnd::kReloaded);
    EXPECT_EQ(starts, 1) << "no second loop";
    EXPECT_EQ(rig.frame_count, 6) << "the first loop went on";
    EXPECT_EQ(rig.platform.boxes, c.boxes);
    EXPECT_EQ(rig.world.MapWidth, c.width_after);
    EXPECT_EQ(rig.world.TankTable(5).Frags, 7);
    EXPECT_EQ(rig.world.RouteTable(3).Grid.max_col(), c.width_after) << "traces run on the map as loaded";
  }
}

TEST(TestRun, AStartThatTookOverDuringTheLoadLeavesThisStartNothingToDo) {
  RunRig rig;
  const std::string path = rig.Map("ring.map", kRingMap);
  bool nested = false;
  std::optional<TestEnd> inner;
  int starts = 0;
  rig.run.options.on_start = [&] { ++starts; };
  rig.platform.on_yield = [&] {
    if (!nested) {
      nested = true;  // the first yield of the first load starts another run
      inner = RunTest(rig.run, path);
    } else if (rig.run.running && rig.frame_count >= 3) {
      rig.platform.EndProgram(nullptr);
    }
  };
  EXPECT_EQ(RunTest(rig.run, path), TestEnd::kNotStarted);
  EXPECT_EQ(inner, TestEnd::kEnded);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(rig.frame_count, 3);
  EXPECT_TRUE(rig.run.ended.has_value());
}

// Writes down each phase as the run tells it.
struct PhaseLog : FrameObserver {
  std::vector<FramePhase> phases;
  void PhaseDone(FramePhase phase) override { phases.push_back(phase); }
};

TEST(TestRun, AnObserverIsToldEveryPhaseOfEveryFrameInFrameOrder) {
  RunRig rig;
  PhaseLog log;
  rig.run.options.observer = &log;
  rig.run.options.on_start = [&] { rig.StopAfter(2); };
  EXPECT_EQ(RunTest(rig.run, rig.Map("ring.map", kRingMap)), TestEnd::kEnded);
  const std::vector<FramePhase> frame = {FramePhase::kKeys, FramePhase::kUpkeep, FramePhase::kBullets,
                                         FramePhase::kRoutes, FramePhase::kYield};
  std::vector<FramePhase> expected = frame;
  // The second frame's yield ended the program before it returned.
  expected.insert(expected.end(), frame.begin(), frame.end() - 1);
  EXPECT_EQ(log.phases, expected);
  EXPECT_EQ(kFramePhaseNames,
            (std::array<const char*, kFramePhaseCount>{"keys", "upkeep", "bullets", "routes", "yield"}));
}

TEST(TestRun, TheMapIsDeathMapUnderTheProgramsFolder) {
  EXPECT_EQ(DefaultMapPath("/opt/bench/"), "/opt/bench/maps/death.map");
}

}  // namespace
}  // namespace vorlent
