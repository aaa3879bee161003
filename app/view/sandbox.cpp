#include "app/view/sandbox.h"

#include <vector>

#include "sim/frame_step.h"
#include "sim/tank_motion.h"
#include "world/geometry.h"
#include "world/open_cells.h"

namespace vorlent {

namespace {

struct Cell {
  i16 col, row;
};

// Puts the tank in the centre of the cell, facing right; true when it is
// clear there of tiles, the grid's edge and the tanks placed so far.
bool SpawnCellClear(World& world, i16 tank, Cell cell) {
  Tank& t = world.TankTable(tank);
  t.X = SpawnPixel(cell.col);
  t.Y = SpawnPixel(cell.row);
  t.Direction = kRight;
  return !TestTank(world, tank);
}

}  // namespace

int SetUpSandbox(World& world) {
  // Every open cell, in reading order; the tanks take cells spread evenly
  // over that list so that they start apart.
  std::vector<Cell> open;
  ForEachOpenCell(world, [&open](std::int32_t col, std::int32_t row) {
    if (col <= kLastSpawnCell && row <= kLastSpawnCell) open.push_back({static_cast<i16>(col), static_cast<i16>(row)});
  });
  int alive = 0;
  for (int i = 1; i <= kTanks; ++i) {
    const auto tank = static_cast<i16>(i);
    Tank& t = world.TankTable(tank);
    t = Tank{};
    t.Team = tank;
    bool placed = false;
    const std::size_t start = open.size() * static_cast<std::size_t>(i - 1) / kTanks;
    for (std::size_t k = 0; k < open.size() && !placed; ++k) {
      const std::size_t n = (start + k) % open.size();
      if (!SpawnCellClear(world, tank, open[n])) continue;
      placed = true;
      t.SpawnX = open[n].col;
      t.SpawnY = open[n].row;
      t.Alive = kTrue;
    }
    if (!placed) {
      t = Tank{};
      t.Team = tank;
    }
    alive += placed ? 1 : 0;
  }
  for (std::size_t s = 0; s < kSandboxKeys.size(); ++s) {
    PlayerSlot& slot = world.PlayerTable(static_cast<int>(s) + 1);
    const SandboxKeys& k = kSandboxKeys[s];
    slot = PlayerSlot{kTrue, k.up, k.down, k.left, k.right, 0, k.fire};
  }
  return alive;
}

}  // namespace vorlent
