/*
 * Checks how bullets are fired, moved, stopped and scored by building a small world, calling Fire,
 * SearchForFreeBullet or ProcessBullets on it, and reading the tables and the map back. Tanks and
 * bullets are written straight into their tables, so a scene needs no earlier frames. A weapon-1
 * bullet moves 12 px before it is tested against tanks, bullets and tiles, so scenes start it 12
 * px short of the spot they are about. ProcessBullets looks up the tile under a bullet, so a map
 * must be opened or drawn first; the scene without one expects an error.
 */
#include "sim/bullets.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/sim/ascii_map.h"

namespace vorlent {
namespace {

using testing::DrawMap;
using testing::OpenMap;
using testing::PlaceTank;

// Overwrites the whole slot, so nothing of an earlier bullet survives and a slot can be reused
// within a test. Slots count from 1. Coordinates are narrowed to 16 bits, so callers must pass
// values that fit.
Bullet& PlaceBullet(World& world, int slot, int x, int y, int direction, int owner = 1, int weapon = 1) {
  Bullet& b = world.BulletTable(slot);
  b = Bullet{kTrue, static_cast<i16>(x),         static_cast<i16>(y),     0,
             0,     static_cast<i16>(direction), static_cast<i16>(owner), static_cast<i16>(weapon)};
  return b;
}

// Turns a RunError into its number so that it can be compared, with 0 standing for "no error
// raised". An exception of another type is not caught here and fails the test through gtest.
ErrorNumber ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& e) {
    return e.number();
  }
  return ErrorNumber{0};
}

TEST(Fire, PlacesTheBullet15PixelsAheadInTheLowestFreeSlot) {
  struct Case {
    int direction, x, y;
  };
  for (const Case& c : {Case{kRight, 115, 100}, Case{kDown, 100, 115}, Case{kUp, 100, 85}, Case{kLeft, 85, 100}}) {
    SCOPED_TRACE(c.direction);
    World world;
    PlaceTank(world, 4, 100, 100, c.direction);
    // Slot 1 is occupied so that the shot has to land in slot 2, which shows that Fire searches
    // for a free slot.
    PlaceBullet(world, 1, 0, 0, 0);
    Fire(world, 4, 1);
    const Bullet& b = world.BulletTable(2);
    EXPECT_EQ(b.Active, kTrue);
    EXPECT_EQ(b.X, c.x);
    EXPECT_EQ(b.Y, c.y);
    EXPECT_EQ(b.Direction, c.direction);
    EXPECT_EQ(b.Owner, 4);
    EXPECT_EQ(b.Weapon, 1);
    EXPECT_EQ(world.TankTable(4).Reload1, 30);
  }
}

// A weapon fires only when its own reload counter is 0, and the other weapon's counter neither
// blocks it nor changes: with Reload1 at 20, weapon 2 still fires and leaves 20 and 60. A refused
// shot, including one with weapon number 0 or 3, leaves both counters as they were.
TEST(Fire, Readiness) {
  struct Case {
    const char* label;
    int weapon, reload1, reload2;
    bool fires;
    int end_reload1, end_reload2;
  };
  const Case cases[] = {
      {"weapon 1 ready", 1, 0, 0, true, 30, 0},
      {"weapon 2 ready", 2, 0, 0, true, 0, 60},
      {"weapon 1 reloading", 1, 20, 0, false, 20, 0},
      {"weapon 2 while 1 reloads", 2, 20, 0, true, 20, 60},
      {"weapon 2 reloading", 2, 0, 5, false, 0, 5},
      {"weapon 0", 0, 0, 0, false, 0, 0},
      {"weapon 3", 3, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World world;
    Tank& t = PlaceTank(world, 2, 100, 100);
    t.Reload1 = static_cast<i16>(c.reload1);
    t.Reload2 = static_cast<i16>(c.reload2);
    Fire(world, 2, static_cast<i16>(c.weapon));
    EXPECT_EQ(world.BulletTable(1).Active != 0, c.fires);
    if (c.fires) {
      EXPECT_EQ(world.BulletTable(1).Weapon, c.weapon);
    }
    EXPECT_EQ(t.Reload1, c.end_reload1);
    EXPECT_EQ(t.Reload2, c.end_reload2);
  }
}

TEST(Fire, FullTableLosesTheShotButKeepsTheReload) {
  World world;
  PlaceTank(world, 1, 100, 100);
  // Each slot gets its own x, equal to its number, so the comparison below can tell the slots
  // apart.
  for (int s = 1; s <= kBullets; ++s) PlaceBullet(world, s, s, 7, kUp, 3);
  // A copy taken before the shot. The raw items count from 0 while BulletTable(s) counts from 1,
  // hence the s - 1 below.
  const auto before = world.BulletTable.items;
  Fire(world, 1, 1);
  EXPECT_EQ(world.TankTable(1).Reload1, 30);
  for (int s = 1; s <= kBullets; ++s) EXPECT_EQ(world.BulletTable(s).X, before[static_cast<std::size_t>(s - 1)].X);
}

TEST(Fire, Errors) {
  World world;
  // The bullet would start at 32760 + 15 = 32775, beyond the 16-bit maximum of 32767.
  PlaceTank(world, 1, 32760, 100, kRight);
  EXPECT_EQ(ErrorOf([&] { Fire(world, 1, 1); }), ErrorNumber::Overflow);
  EXPECT_EQ(world.BulletTable(1).Active, kTrue);  // the slot was taken before the sum
  // Tank numbers 0 and 13 both lie outside the table. The weapon is examined first, so an unknown
  // weapon returns before a bad tank number can raise.
  EXPECT_EQ(ErrorOf([&] { Fire(world, 13, 1); }), ErrorNumber::IndexOutOfRange);
  EXPECT_EQ(ErrorOf([&] { Fire(world, 0, 2); }), ErrorNumber::IndexOutOfRange);
  EXPECT_EQ(ErrorOf([&] { Fire(world, 13, 3); }), ErrorNumber{0});  // never looks at the tank
}

TEST(SearchForFreeBullet, LowestFreeSlot) {
  World world;
  EXPECT_EQ(SearchForFreeBullet(world), 1);
  for (int s = 1; s <= 3; ++s) PlaceBullet(world, s, 0, 0, 0);
  EXPECT_EQ(SearchForFreeBullet(world), 4);
  // A gap below the used slots is found before the higher free ones, so the search starts from
  // slot 1 on each call.
  world.BulletTable(2).Active = kFalse;
  EXPECT_EQ(SearchForFreeBullet(world), 2);
  for (int s = 1; s <= kBullets; ++s) PlaceBullet(world, s, 0, 0, 0);
  // 0 means that the table is full; it cannot be confused with a slot, as slots start at 1.
  EXPECT_EQ(SearchForFreeBullet(world), 0);
}

TEST(ProcessBullets, FiredBulletMovesInTheSamePass) {
  World world;
  OpenMap(world, 10, 10);
  PlaceTank(world, 1, 100, 100, kUp);
  Fire(world, 1, 1);
  EXPECT_EQ(world.BulletTable(1).Y, 85);
  // The shot starts at 100 - 15 = 85 and the pass takes it 12 px further up, to 73. That is 27 px
  // from the tank that fired it, so it is outside the hit zone.
  ProcessBullets(world);
  EXPECT_EQ(world.BulletTable(1).X, 100);
  EXPECT_EQ(world.BulletTable(1).Y, 73);
  EXPECT_EQ(world.BulletTable(1).Active, kTrue);
}

// A bullet hits a tank whose centre is at most 14 px away on both axes.
TEST(ProcessBullets, HitZone) {
  struct Case {
    int end_x, end_y;
    bool hits;
  };
  // The limit is inclusive and applies to each axis separately: 114 is 14 px from the centre and
  // hits, 115 is 15 px away and misses, and (86, 86) hits with 14 px on both axes.
  for (const Case& c : {Case{114, 100, true}, Case{86, 86, true}, Case{115, 100, false}, Case{100, 85, false},
                        Case{100, 114, true}, Case{85, 100, false}}) {
    SCOPED_TRACE(::testing::Message() << c.end_x << "," << c.end_y);
    World world;
    OpenMap(world, 10, 10);
    PlaceTank(world, 2, 100, 100).Team = 1;
    // The owner stands far from the bullet's path and on another team, so a hit can only be on
    // tank 2 and earns a frag.
    PlaceTank(world, 1, 300, 300).Team = 2;
    PlaceBullet(world, 1, c.end_x - 12, c.end_y, kRight, 1);
    ProcessBullets(world);
    EXPECT_EQ(world.TankTable(2).Alive == 0, c.hits);
    EXPECT_EQ(world.BulletTable(1).Active == 0, c.hits);
    EXPECT_EQ(world.TankTable(1).Frags, c.hits ? 1 : 0);
    if (c.hits) {
      EXPECT_EQ(world.TankTable(2).RespawnTimer, 60);
    }
  }
}

TEST(ProcessBullets, OneBulletDestroysTwoTanks) {
  World world;
  OpenMap(world, 10, 10);
  PlaceTank(world, 5, 100, 100).Team = 1;
  PlaceTank(world, 9, 110, 106).Team = 1;
  PlaceTank(world, 1, 300, 300).Team = 2;
  // The bullet ends at (105, 100), which is 5 px from tank 5 on x, and 5 px on x and 6 px on y
  // from tank 9. The search for victims must go on after the first hit, and both kills score.
  PlaceBullet(world, 1, 93, 100, kRight, 1);
  ProcessBullets(world);
  EXPECT_EQ(world.TankTable(5).Alive, kFalse);
  EXPECT_EQ(world.TankTable(9).Alive, kFalse);
  EXPECT_EQ(world.TankTable(1).Frags, 2);
  EXPECT_EQ(world.BulletTable(1).Active, kFalse);
}

// The frag rule per team, spawn protection and the owner's immunity.
TEST(ProcessBullets, Scoring) {
  struct Case {
    const char* label;
    int victim;  // tank index hit; 1 is the owner
    int victim_team, owner_frags, timers1;
    bool owner_immune;
    bool destroyed;
    int end_frags;
  };
  // Destroying another team's tank adds a frag; destroying one of the owner's own team takes one
  // away, but never below 0. A protected tank survives and changes no score, yet still uses up the
  // bullet. An immune owner is passed over, so there the bullet flies on.
  const Case cases[] = {
      {"other team", 2, 7, 4, 0, false, true, 5},
      {"team-mate, frags 3", 2, 1, 3, 0, false, true, 2},
      {"team-mate, frags 0", 2, 1, 0, 0, false, true, 0},
      {"protected tank", 2, 7, 4, 5, false, false, 4},
      {"own tank counts as team-mate", 1, 1, 3, 0, false, true, 2},
      {"own tank, immune", 1, 1, 3, 0, true, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World world;
    OpenMap(world, 10, 10);
    world.OwnerImmune = Bool16(c.owner_immune);
    Tank& owner = PlaceTank(world, 1, 300, 300);
    owner.Team = 1;
    owner.Frags = static_cast<i16>(c.owner_frags);
    // When the victim is tank 1 this is the same table entry as owner: the tank moves from (300,
    // 300) into the bullet's path. PlaceTank does not touch Frags, so the value set above is kept.
    Tank& victim = PlaceTank(world, c.victim, 100, 100);
    victim.Team = static_cast<i16>(c.victim_team);
    victim.Timers(1) = static_cast<i16>(c.timers1);
    PlaceBullet(world, 1, 88, 100, kRight, 1);
    ProcessBullets(world);
    EXPECT_EQ(victim.Alive == 0, c.destroyed);
    EXPECT_EQ(world.TankTable(1).Frags, c.end_frags);
    // The immune case is the only row in which the bullet survives, so its flag also tells whether
    // the bullet is gone.
    EXPECT_EQ(world.BulletTable(1).Active == 0, !c.owner_immune);
  }
}

TEST(ProcessBullets, ImmuneOwnerStillHitsAnotherTankOnTheSameSpot) {
  World world;
  OpenMap(world, 10, 10);
  world.OwnerImmune = kTrue;
  PlaceTank(world, 1, 100, 100).Team = 1;
  PlaceTank(world, 2, 100, 100).Team = 2;
  // The bullet ends exactly on both tanks. Immunity must skip only the owner and let the search
  // reach tank 2.
  PlaceBullet(world, 1, 88, 100, kRight, 1);
  ProcessBullets(world);
  EXPECT_EQ(world.TankTable(1).Alive, kTrue);
  EXPECT_EQ(world.TankTable(2).Alive, kFalse);
  EXPECT_EQ(world.TankTable(1).Frags, 1);
}

// A moving weapon-1 bullet B against a resting weapon-2 bullet C.
TEST(ProcessBullets, BulletsMeetWithin5Pixels) {
  struct Case {
    int cx, cy;
    bool meet;
  };
  // Bullet 1 ends at (100, 100), so a difference of 5 on both axes still meets, while 6 on either
  // one does not. Both bullets have owner 1, which does not keep them from meeting.
  for (const Case& c :
       {Case{105, 105, true}, Case{95, 95, true}, Case{106, 100, false}, Case{100, 106, false}, Case{94, 100, false}}) {
    SCOPED_TRACE(::testing::Message() << c.cx << "," << c.cy);
    World world;
    OpenMap(world, 10, 10);
    PlaceBullet(world, 1, 88, 100, kRight, 1, 1);
    PlaceBullet(world, 2, c.cx, c.cy, kLeft, 1, 2);
    ProcessBullets(world);
    EXPECT_EQ(world.BulletTable(1).Active == 0, c.meet);
    EXPECT_EQ(world.BulletTable(2).Active == 0, c.meet);
    EXPECT_EQ(world.BulletTable(2).X, c.cx);  // weapon 2 never moves
  }
}

TEST(ProcessBullets, HeadOnDependsOnTheGap) {
  struct Case {
    int x2;
    bool meet;
  };
  // After both moves the bullets stand at 112 and 117, 5 px apart, and meet. From 130 the second
  // ends at 118, 6 px away, and one pass later they would be at 124 and 106, already past each
  // other.
  for (const Case& c : {Case{129, true}, Case{130, false}}) {
    SCOPED_TRACE(c.x2);
    World world;
    OpenMap(world, 10, 10);
    PlaceBullet(world, 1, 100, 48, kRight);
    PlaceBullet(world, 2, c.x2, 48, kLeft);
    ProcessBullets(world);
    EXPECT_EQ(world.BulletTable(1).Active == 0, c.meet);
    EXPECT_EQ(world.BulletTable(2).Active == 0, c.meet);
    // Removal clears Active but leaves the position, so the x after the move can be read in both
    // cases.
    EXPECT_EQ(world.BulletTable(1).X, 112);
    EXPECT_EQ(world.BulletTable(2).X, c.x2 - 12);
  }
}

TEST(ProcessBullets, BulletRemovedByATankMeetsNoOtherBullet) {
  World world;
  OpenMap(world, 10, 10);
  PlaceTank(world, 2, 100, 100).Team = 2;
  PlaceBullet(world, 1, 88, 100, kRight, 1);
  // This bullet rests 2 px from where bullet 1 ends, well within meeting distance. It stays active
  // only because the tank hit has already taken bullet 1 out.
  PlaceBullet(world, 2, 102, 100, kUp, 1, 2);
  ProcessBullets(world);
  EXPECT_EQ(world.BulletTable(1).Active, kFalse);
  EXPECT_EQ(world.BulletTable(2).Active, kTrue);
}

TEST(ProcessBullets, WeaponTwoStaysWhereItWasPlaced) {
  World world;
  OpenMap(world, 10, 10);
  PlaceBullet(world, 1, 50, 50, kRight, 1, 2);
  for (int n = 0; n < 5; ++n) ProcessBullets(world);
  EXPECT_EQ(world.BulletTable(1).X, 50);
  EXPECT_EQ(world.BulletTable(1).Active, kTrue);
}

// The tile under the bullet after its move: cell (2, 1) holds the tile.
TEST(ProcessBullets, Tiles) {
  struct Case {
    char tile;
    int end_tile;
    bool removed;
  };
  // Tiles 5, 6 and 7 wear by one step per bullet, 7 becoming 0, and stop it. Tile 4 stops it
  // unchanged, and 3, 8 and 0 let it pass.
  for (const Case& c : {Case{'4', 4, true}, Case{'5', 6, true}, Case{'6', 7, true}, Case{'7', 0, true},
                        Case{'3', 3, false}, Case{'8', 8, false}, Case{'0', 0, false}}) {
    SCOPED_TRACE(c.tile);
    World world;
    // The closing zero is needed because the array is read as a C string when it becomes a map
    // row.
    const char row[] = {'.', c.tile, '.', '\0'};
    DrawMap(world, {row});
    // The bullet ends at x 48, and 48 / 32 + 1 gives column 2; y 16 gives row 1 in the same way.
    PlaceBullet(world, 1, 36, 16, kRight);
    ProcessBullets(world);
    EXPECT_EQ(world.Map.Get(2, 1), c.end_tile);
    EXPECT_EQ(world.BulletTable(1).Active == 0, c.removed);
  }
}

// The tile names the legend shows (world/geometry.h) say what a bullet
// really does to every tile value.
TEST(ProcessBullets, EveryTileAsItsNamesSay) {
  for (int tile = 0; tile <= 255; ++tile) {
    SCOPED_TRACE(tile);
    World world;
    DrawMap(world, {"..."});
    // The value is written straight into the grid after drawing. The world is rebuilt for each
    // value, since a shot may change the tile.
    world.Map.Set(2, 1, static_cast<std::uint8_t>(tile));
    PlaceBullet(world, 1, 36, 16, kRight);
    ProcessBullets(world);
    const auto t = static_cast<std::uint8_t>(tile);
    EXPECT_EQ(world.Map.Get(2, 1), ShotTile(t));
    EXPECT_EQ(world.BulletTable(1).Active == 0, StopsBullets(t));
  }
}

TEST(ProcessBullets, WallOpensAfterThreeBullets) {
  World world;
  DrawMap(world, {"..5.."});
  for (int shot = 1; shot <= 3; ++shot) {
    // The move ends at x 72, in column 3 where the wall is. The wall goes 5, 6, 7, 0 over three
    // shots, so the fourth bullet finds an open tile and stays active.
    PlaceBullet(world, 1, 60, 16, kRight);
    ProcessBullets(world);
    EXPECT_EQ(world.BulletTable(1).Active, kFalse);
  }
  EXPECT_EQ(world.Map.Get(3, 1), 0);
  PlaceBullet(world, 1, 60, 16, kRight);
  ProcessBullets(world);
  EXPECT_EQ(world.BulletTable(1).Active, kTrue);
}

TEST(ProcessBullets, TileWearsEvenWhenATankStoppedTheBullet) {
  World world;
  DrawMap(world, {"....", "..6.", "...."});
  PlaceTank(world, 2, 80, 48).Team = 2;
  // The bullet ends at (68, 48), 12 px from the tank's centre and inside cell (3, 2). Both the
  // tank and the tile must be affected, so the tile step may not be skipped for a bullet that a
  // tank has stopped.
  PlaceBullet(world, 1, 68 - 12, 48, kRight, 1);
  ProcessBullets(world);
  EXPECT_EQ(world.TankTable(2).Alive, kFalse);
  EXPECT_EQ(world.Map.Get(3, 2), 7);
}

// A bullet that has left the grid's index ranges is removed; no error.
TEST(ProcessBullets, LeavingTheMap) {
  struct Case {
    const char* label;
    int x, y, direction;
    bool on_grid;
  };
  // The division by 32 truncates toward zero before 1 is added: -63 / 32 is -1, giving column 0,
  // while -64 / 32 is -2, giving column -1. Column 0 therefore covers x from -63 to -32, and a
  // bullet may go that far left of the map before it is removed.
  const Case cases[] = {
      {"x -63 is column 0", -51, 16, kLeft, true},   {"x -64 is column -1", -52, 16, kLeft, false},
      {"x -31 is column 1", -19, 16, kLeft, true},   {"x 127 is column 4", 115, 16, kRight, true},
      {"x 128 is column 5", 116, 16, kRight, false}, {"y 64 is row 3", 16, 52, kDown, false},
      {"y -64 is row -1", 16, -52, kUp, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World world;
    OpenMap(world, 4, 2);  // columns 0..4, rows 0..2
    PlaceBullet(world, 1, c.x, c.y, c.direction);
    ProcessBullets(world);
    EXPECT_EQ(world.BulletTable(1).Active != 0, c.on_grid);
  }
}

// Near the 16-bit limits the pass checks every sum; far from them it may
// skip free slots. A free slot parked at x 32760 (its sums still fit)
// forces the checked pass: both must leave the same world.
TEST(ProcessBullets, CheckedAndUncheckedPassesAgree) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(12345);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 200; ++round) {
    World world;
    // Eight columns and five rows of 32 px make 256 x 160 px, which is the range the positions
    // below are picked from.
    DrawMap(world, {"........", ".5.@..6.", "....7...", "..#.....", "........"});
    for (int t = 1; t <= kTanks; ++t) {
      PlaceTank(world, t, pick(0, 255), pick(0, 159)).Alive = Bool16(pick(0, 2) != 0);
      world.TankTable(t).Team = static_cast<i16>(pick(0, 2));
      world.TankTable(t).Timers(1) = static_cast<i16>(pick(0, 3) == 0 ? 5 : 0);
    }
    // The last slot is left free on purpose, as it is the one parked near the limit below.
    for (int k = 1; k < kBullets; ++k) {
      if (pick(0, 1) == 0) continue;
      PlaceBullet(world, k, pick(0, 255), pick(0, 159), pick(0, 3), pick(1, kTanks), pick(1, 4) == 4 ? 2 : 1);
    }
    // The copy must be taken once the scene is complete and before either pass runs, or the two
    // worlds would not start equal.
    World checked = world;
    // The meeting reach gives 32760 + 5 = 32765, which still fits in 16 bits, so this slot raises
    // no error. It is left out of the comparison because it differs by design.
    checked.BulletTable(kBullets).X = 32760;
    ProcessBullets(world);
    ProcessBullets(checked);
    SCOPED_TRACE(round);
    for (int k = 1; k < kBullets; ++k) {
      const Bullet& a = world.BulletTable(k);
      const Bullet& b = checked.BulletTable(k);
      ASSERT_EQ(a.Active, b.Active) << "slot " << k;
      ASSERT_EQ(a.X, b.X);
      ASSERT_EQ(a.Y, b.Y);
    }
    for (int t = 1; t <= kTanks; ++t) {
      ASSERT_EQ(world.TankTable(t).Alive, checked.TankTable(t).Alive);
      ASSERT_EQ(world.TankTable(t).Frags, checked.TankTable(t).Frags);
    }
    // The grid has a column 0 and a row 0 besides the drawn tiles, and these are compared too.
    for (int c = 0; c <= 8; ++c)
      for (int r = 0; r <= 5; ++r) ASSERT_EQ(world.Map.Get(c, r), checked.Map.Get(c, r));
  }
}

// Each block builds its own world, because an error can leave a pass half done.
TEST(ProcessBullets, Errors) {
  {
    World world;  // no map
    PlaceBullet(world, 1, 50, 50, kRight);
    EXPECT_EQ(ErrorOf([&] { ProcessBullets(world); }), ErrorNumber::IndexOutOfRange);
  }
  {
    World world;
    OpenMap(world, 4, 4);
    // The step itself overflows: 32760 + 12 = 32772.
    PlaceBullet(world, 1, 32760, 16, kRight);
    EXPECT_EQ(ErrorOf([&] { ProcessBullets(world); }), ErrorNumber::Overflow);
  }
  {
    World world;  // a free slot near the limit still takes part in the meeting sums
    OpenMap(world, 4, 4);
    PlaceBullet(world, 1, 16, 16, kRight);
    // Taking the 5 px reach from -32766 gives -32771, below the 16-bit minimum of -32768.
    world.BulletTable(50).Y = -32766;
    EXPECT_EQ(ErrorOf([&] { ProcessBullets(world); }), ErrorNumber::Overflow);
  }
  {
    World world;  // a dead tank near the limit still takes part in the hit sums
    OpenMap(world, 4, 4);
    // Adding the 14 px reach gives 32774, which is too large even though this tank was never
    // placed alive.
    world.TankTable(12).X = 32760;
    PlaceBullet(world, 1, 16, 16, kRight);
    EXPECT_EQ(ErrorOf([&] { ProcessBullets(world); }), ErrorNumber::Overflow);
  }
  {
    World world;  // the owner's frags at the top
    OpenMap(world, 10, 10);
    PlaceTank(world, 1, 300, 300).Frags = 32767;
    PlaceTank(world, 2, 100, 100).Team = 5;
    PlaceBullet(world, 1, 88, 100, kRight, 1);
    EXPECT_EQ(ErrorOf([&] { ProcessBullets(world); }), ErrorNumber::Overflow);
  }
}

}  // namespace
}  // namespace vorlent
