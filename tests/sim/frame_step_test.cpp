/*
 * Runs the frame's phases, singly or together, against a fake platform that supplies held keys and
 * records key queries, boxes and yields. A test opens a map, places or steers tanks, calls a
 * phase, FrameStep or GameLoop, and reads the tables back. Polling comes before upkeep within a
 * frame, and the expected shot frames depend on that order. Run-time errors arrive as RunError,
 * except from route tracing, where the platform ends the program.
 */
#include "sim/frame_step.h"

#include <gtest/gtest.h>

#include "sim/bullets.h"
#include "tests/sim/ascii_map.h"
#include "tests/support/fake_platform.h"

namespace vorlent {
namespace {

using testing::FakePlatform;
using testing::OpenMap;
using testing::PlaceTank;

constexpr std::int32_t kUpKey = 38, kDownKey = 40, kLeftKey = 37, kRightKey = 39, kFireKey = 32;

// Replaces the whole slot, which also clears HeldKey to 0, so set an owning key or an inactive
// slot on the returned reference afterwards.
PlayerSlot& SteerTank(World& world, int i) {
  PlayerSlot& slot = world.PlayerTable(i);
  slot = PlayerSlot{kTrue, kUpKey, kDownKey, kLeftKey, kRightKey, 0, kFireKey};
  return slot;
}

// Dead tank i whose countdown ends in `frames` frames at spawn cell (col, row).
Tank& SpawningTank(World& world, int i, int frames, int col, int row) {
  Tank& t = world.TankTable(i);
  t.RespawnTimer = static_cast<i16>(frames);
  t.SpawnX = static_cast<i16>(col);
  t.SpawnY = static_cast<i16>(row);
  return t;
}

// The world as the bench leaves it: every tank dead with every field 0.
TEST(FrameStep, FirstFramesOfTheBench) {
  World world;
  OpenMap(world, 8, 8);
  FakePlatform platform;
  for (int i = 1; i <= kTanks; ++i) SteerTank(world, i);
  platform.held_keys = {kUpKey, kFireKey};
  FrameStep(world, platform);
  for (int i = 1; i <= kTanks; ++i) {
    SCOPED_TRACE(i);
    const Tank& t = world.TankTable(i);
    EXPECT_EQ(t.Alive, kFalse);
    EXPECT_EQ(t.RespawnTimer, 10);
    // A spawn cell becomes its centre, cell * 32 - 16, so cell 0 gives -16. TestTank reports a hit
    // there on any map, so the respawn stays blocked and the protection in Timers(1) is not set.
    EXPECT_EQ(t.X, -16);
    EXPECT_EQ(t.Y, -16);
    EXPECT_EQ(t.Timers(1), 0);
  }
  for (int frame = 2; frame <= 12; ++frame) {
    TankUpkeep(world);
    EXPECT_EQ(world.TankTable(1).RespawnTimer, 10) << "frame " << frame;  // 9, then blocked: 10
  }
  EXPECT_TRUE(platform.key_queries.empty());
  EXPECT_EQ(world.RouteTable(3).Grid.exists(), true);
  EXPECT_EQ(world.RouteTable(2).Grid.exists(), false);
}

// One polled slot, tank 1 at the centre of an open map.
TEST(PollKeys, HeldKeyChain) {
  struct Case {
    const char* label;
    HeldKeys held;
    // HeldKey holds the owning direction: 1 up, 2 down, 3 left, 4 right, 0 none. Keys are asked in
    // that order; a pressed key moves the tank and ends the chain if it is the owner or there is
    // none. With right owning, a pressed up is passed over. An owner found released resets to 0
    // without a move, so up must wait for a later poll. Fire is asked last in each case.
    int held_key;
    std::vector<std::int32_t> queries;
    int end_held_key;
    int dx, dy;
  };
  const Case cases[] = {
      {"up and right, none owning", {kUpKey, kRightKey}, 0, {kUpKey, kFireKey}, 1, 0, -3},
      {"right owns, up pressed too",
       {kUpKey, kRightKey},
       4,
       {kUpKey, kDownKey, kLeftKey, kRightKey, kFireKey},
       4,
       3,
       0},
      {"owning key released, up held", {kUpKey}, 4, {kUpKey, kDownKey, kLeftKey, kRightKey, kFireKey}, 0, 0, 0},
      {"down alone", {kDownKey}, 0, {kUpKey, kDownKey, kFireKey}, 2, 0, 3},
      {"left owning", {kLeftKey}, 3, {kUpKey, kDownKey, kLeftKey, kFireKey}, 3, -3, 0},
      {"nothing held", {}, 2, {kUpKey, kDownKey, kLeftKey, kRightKey, kFireKey}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World world;
    OpenMap(world, 10, 10);
    PlaceTank(world, 1, 144, 144);
    SteerTank(world, 1).HeldKey = static_cast<i16>(c.held_key);
    FakePlatform platform;
    platform.held_keys = c.held;
    PollKeys(world, platform);
    EXPECT_EQ(platform.key_queries, c.queries);
    EXPECT_EQ(world.PlayerTable(1).HeldKey, c.end_held_key);
    EXPECT_EQ(world.TankTable(1).X, 144 + c.dx);
    EXPECT_EQ(world.TankTable(1).Y, 144 + c.dy);
    // One poll makes three one-pixel steps, and each adds 1 to the phase.
    EXPECT_EQ(world.TankTable(1).StepPhase, (c.dx != 0 || c.dy != 0) ? 3 : 0);
  }
}

TEST(PollKeys, SkipsInactiveSlotsAndDeadTanks) {
  World world;
  OpenMap(world, 10, 10);
  PlaceTank(world, 1, 144, 144);
  SteerTank(world, 1).Active = kFalse;
  // Processing either slot would reset HeldKey to 0, as its owning key is not pressed, so the
  // surviving 3 and 2 prove the skip.
  world.PlayerTable(1).HeldKey = 3;
  SteerTank(world, 2).HeldKey = 2;  // tank 2 is dead
  FakePlatform platform;
  platform.held_keys = {kUpKey};
  PollKeys(world, platform);
  EXPECT_TRUE(platform.key_queries.empty());
  EXPECT_EQ(world.PlayerTable(1).HeldKey, 3);
  EXPECT_EQ(world.PlayerTable(2).HeldKey, 2);
}

// Frames (from 1) in which tank 1 fires while the fire key is held.
std::vector<int> ShotFrames(World& world, int frames) {
  FakePlatform platform;
  platform.held_keys = {kFireKey};
  std::vector<int> shots;
  for (int frame = 1; frame <= frames; ++frame) {
    PollKeys(world, platform);
    TankUpkeep(world);
    // A shot sets the reload to 30 and the upkeep of the same frame takes it to 29, so 29 is seen
    // once per shot.
    if (world.TankTable(1).Reload1 == 29) shots.push_back(frame);
    for (int s = 1; s <= kBullets; ++s) world.BulletTable(s).Active = kFalse;  // keep slots free
  }
  return shots;
}

TEST(FrameStep, FireCadenceIsEveryThirtiethFrame) {
  World world;
  OpenMap(world, 20, 20);
  PlaceTank(world, 1, 144, 144);
  SteerTank(world, 1);
  // The reload from frame 1 reaches 0 in the upkeep of frame 30, after that frame's poll, so frame
  // 31 fires next.
  EXPECT_EQ(ShotFrames(world, 95), (std::vector<int>{1, 31, 61, 91}));
}

// A respawn that tests clear in frame 1 protects the tank up to frame 61.
TEST(FrameStep, SpawnProtectionEndsAfterSixtyFrames) {
  World world;
  OpenMap(world, 20, 20);
  Tank& t = SpawningTank(world, 1, 1, 5, 5);
  SteerTank(world, 1);
  const std::vector<int> shots = ShotFrames(world, 70);
  EXPECT_EQ(t.X, 144);
  EXPECT_EQ(t.Y, 144);
  ASSERT_FALSE(shots.empty());
  // Upkeep sets the protection to 60 in frame 1 and counts it down in frames 2 to 61. The poll of
  // frame 61 still sees 1.
  EXPECT_EQ(shots.front(), 62);
}

TEST(TankUpkeep, RespawnTiming) {
  World world;
  OpenMap(world, 20, 20);
  Tank& t = PlaceTank(world, 1, 144, 144);
  t.Alive = kFalse;  // destroyed at a clear place
  t.RespawnTimer = 60;
  t.SpawnX = 3;
  t.SpawnY = 4;
  t.Reload1 = 17;
  t.Reload2 = 40;
  t.StepPhase = 2;
  world.PlayerTable(1).HeldKey = 4;
  for (int frame = 1; frame <= 59; ++frame) TankUpkeep(world);
  EXPECT_EQ(t.Alive, kFalse);
  EXPECT_EQ(t.Timers(1), 60);  // set in every frame in which the place tests clear
  TankUpkeep(world);
  EXPECT_EQ(t.Alive, kTrue);
  EXPECT_EQ(t.X, 80);
  EXPECT_EQ(t.Y, 112);
  EXPECT_EQ(t.Direction, kRight);
  EXPECT_EQ(t.Reload1, 17);  // reloads do not count down while dead
  EXPECT_EQ(t.Reload2, 40);
  EXPECT_EQ(t.StepPhase, 2);
  EXPECT_EQ(world.PlayerTable(1).HeldKey, 4);
  // The respawn frame itself counts down neither reload nor protection; that starts with this
  // call.
  TankUpkeep(world);
  EXPECT_EQ(t.Reload1, 16);
  EXPECT_EQ(t.Timers(1), 59);
}

TEST(TankUpkeep, BlockedAttemptRetriesTenFramesLater) {
  World world;
  OpenMap(world, 20, 20);
  Tank& t = SpawningTank(world, 1, 1, 3, 3);
  PlaceTank(world, 2, 80, 80);  // stands on the spawn place
  TankUpkeep(world);
  EXPECT_EQ(t.Alive, kFalse);
  EXPECT_EQ(t.RespawnTimer, 10);
  // The refused tank stays on its spawn place and is tested there in each upkeep, so tank 2 must
  // leave before frame 2 or the timer would return to 10.
  world.TankTable(2).X = 300;  // moves away
  for (int frame = 2; frame <= 10; ++frame) TankUpkeep(world);
  EXPECT_EQ(t.Alive, kFalse);
  EXPECT_EQ(t.RespawnTimer, 1);
  TankUpkeep(world);
  EXPECT_EQ(t.Alive, kTrue);
}

TEST(TankUpkeep, Overflows) {
  struct Case {
    const char* label;
    bool alive;
    int reload1, timers3, respawn, spawn_x;
  };
  // Negative counters count down too, so -32768 - 1 leaves 16 bits. In the last case the timer of
  // 1 triggers the respawn at once, and 1024 * 32 = 32768 is one above the largest i16.
  const Case cases[] = {{"reload from -32768", true, -32768, 0, 0, 0},
                        {"timer from -32768", true, 0, -32768, 0, 0},
                        {"respawn countdown from -32768", false, 0, 0, -32768, 0},
                        {"spawn column 1024", false, 0, 0, 1, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World world;
    OpenMap(world, 4, 4);
    Tank& t = world.TankTable(6);
    t.Alive = Bool16(c.alive);
    t.Reload1 = static_cast<i16>(c.reload1);
    t.Timers(3) = static_cast<i16>(c.timers3);
    t.RespawnTimer = static_cast<i16>(c.respawn);
    t.SpawnX = static_cast<i16>(c.spawn_x);
    EXPECT_THROW(TankUpkeep(world), RunError);
  }
}

TEST(TraceRoutes, TracerErrorEndsTheProgramThroughThePlatform) {
  World world;
  world.MapWidth = -1;  // a negative size: the tracer raises 9 and its handler ends the program
  FakePlatform platform;
  try {
    // The handler shows one box and ends the program through the platform, so no RunError gets
    // out; the fake throws ProgramEnded with the error in cause.
    TraceRoutes(world, platform);
    FAIL() << "the program did not end";
  } catch (const ProgramEnded& ended) {
    ASSERT_TRUE(ended.cause.has_value()) << "ended by a run-time error";
    EXPECT_EQ(ended.cause->number(), ErrorNumber::IndexOutOfRange);
    ASSERT_EQ(platform.boxes.size(), 1u);
  }
}

// A type of its own, so that a RunError cannot pass for the planned stop.
struct StopLoop {};

TEST(GameLoop, CountsFramesAndYieldsOncePerFrame) {
  World world;
  OpenMap(world, 6, 6);
  FakePlatform platform;
  std::int32_t frames = 0;
  platform.on_yield = [&] {
    EXPECT_EQ(frames, platform.yields);  // counted before the yield
    if (platform.yields == 3) throw StopLoop{};
  };
  EXPECT_THROW(GameLoop(world, platform, frames), StopLoop);
  EXPECT_EQ(frames, 3);
}

TEST(GameLoop, FrameCountOverflowRaises6) {
  World world;
  OpenMap(world, 6, 6);
  FakePlatform platform;
  std::int32_t frames = 2147483647;
  try {
    GameLoop(world, platform, frames);
  } catch (const RunError& e) {
    EXPECT_EQ(e.number(), ErrorNumber::Overflow);
  }
  // The count is raised before the yield, so its overflow leaves no yield behind.
  EXPECT_EQ(platform.yields, 0);
}

}  // namespace
}  // namespace vorlent
