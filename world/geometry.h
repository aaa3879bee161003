// Pixels, cells, directions and tile classes of the 32-pixel tile grid.
#pragma once

#include <cstdint>

#include "world/int16.h"

namespace vorlent {

inline constexpr int kTilePixels = 32;

// The first pixel of cell `cell` on one axis: column c covers x (c - 1) * 32
// .. c * 32 - 1.
constexpr std::int32_t CellStart(std::int32_t cell) { return (cell - 1) * kTilePixels; }

// Cell of a pixel coordinate, floor form: Int(p / 32) + 1 (movement, collision).
constexpr std::int32_t FloorCell(std::int32_t p) {
  return (p >= 0 ? p / kTilePixels : -((-p + kTilePixels - 1) / kTilePixels)) + 1;
}
// Cell of a pixel coordinate, truncating form: p / 32 toward zero, plus 1
// (bullets, route tracing).
constexpr std::int32_t TruncCell(std::int32_t p) { return p / kTilePixels + 1; }

static_assert(FloorCell(0) == 1 && FloorCell(31) == 1 && FloorCell(32) == 2);
static_assert(FloorCell(-1) == 0 && FloorCell(-32) == 0 && FloorCell(-33) == -1);
static_assert(TruncCell(-31) == 1 && TruncCell(-32) == 0 && TruncCell(-63) == 0 && TruncCell(-64) == -1);
static_assert(FloorCell(-32768) == -1023 && FloorCell(32767) == 1024);

// Facing and flight directions.
enum Direction : i16 { kRight = 0, kDown = 1, kUp = 2, kLeft = 3 };

// Tiles 3..7 block tanks and are walls for route tracing. Tile 3 lets
// bullets through; 4 stops them unchanged; 5, 6 and 7 stop them and wear
// down, 7 to floor (0).
inline constexpr std::uint8_t kStoneTile = 3;
inline constexpr std::uint8_t kHardWallTile = 4;
inline constexpr std::uint8_t kFirstBrickTile = 5;
inline constexpr std::uint8_t kLastBrickTile = 7;
constexpr bool IsBlockingTile(std::uint8_t tile) { return tile >= kStoneTile && tile <= kLastBrickTile; }
constexpr bool IsBreakableTile(std::uint8_t tile) { return tile >= kFirstBrickTile && tile <= kLastBrickTile; }
// What a bullet does to a tile: steel and brick stop it, brick wears one
// step per bullet (5 to 6 to 7 to floor), every other tile lets it through.
constexpr bool StopsBullets(std::uint8_t tile) { return tile == kHardWallTile || IsBreakableTile(tile); }
constexpr std::uint8_t ShotTile(std::uint8_t tile) {
  if (!IsBreakableTile(tile)) return tile;
  return tile == kLastBrickTile ? 0 : static_cast<std::uint8_t>(tile + 1);
}
// The tile classes by name, for what shows tiles to people.
constexpr const char* TileClassName(std::uint8_t tile) {
  if (tile == kStoneTile) return "stone";
  if (tile == kHardWallTile) return "steel";
  if (IsBreakableTile(tile)) return "brick";
  return "floor";
}
static_assert(ShotTile(kFirstBrickTile) == 6 && ShotTile(kLastBrickTile) == 0 && ShotTile(kHardWallTile) == 4);

// A tank's box: 28 pixels a side around its centre, edges at X - 14 and
// X + 14, covering pixels X - 14 .. X + 13.
inline constexpr int kTankHalfBox = 14;
inline constexpr int kTankBoxSide = 2 * kTankHalfBox;
// True when the box of a tank centred at (cx, cy) covers pixel (x, y).
constexpr bool TankBoxCovers(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y) {
  return x >= cx - kTankHalfBox && x < cx + kTankHalfBox && y >= cy - kTankHalfBox && y < cy + kTankHalfBox;
}
static_assert(TankBoxCovers(100, 100, 86, 113) && !TankBoxCovers(100, 100, 85, 100) &&
              !TankBoxCovers(100, 100, 100, 114));

}  // namespace vorlent
