// The bit wave: one bit per grid cell, so that a scan is a few word
// operations for the whole map instead of a test per cell. It leaves exactly
// the literal tracer's grid, cell, scan count and error:
//
// - the cells a scan sets do not depend on the order in which it expands its
//   cells, so a scan that neither touches the tank nor reads beyond the grid
//   is done for the whole frontier at once;
// - the scan that ends the trace is cut at its first cell in column-major
//   order that has the tank beside it or lies in column MapWidth or row
//   MapHeight; the cells before it are expanded and that cell decides
//   between the scan count and error 9;
// - each cell's distance is kept as Gray-coded bit planes (each scan changes
//   one plane) and turned into the grid's bytes at the end.
//
// This header is what the set-up (bit_wave.cpp) and the kernels of each
// layout share; ChooseTraceForm says which layout a map gets.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "ai/wave_bounds.h"

namespace vorlent {

inline constexpr int kPlanes = 8;  // distances up to 129 take eight bits
// The most words of a map whose wave is held in registers (1,536 grid cells).
inline constexpr std::int32_t kRegisterBitWords = bounds::kRegisterWords;

// Consecutive distances differ in one bit of their Gray code, the lowest set
// bit of the larger one, so scan j XORs its unreached cells into one plane.
constexpr std::uint64_t GrayCode(std::int32_t d) { return static_cast<std::uint64_t>(d ^ (d >> 1)); }
constexpr int PlaneOfScan(std::int32_t j) { return std::countr_zero(static_cast<unsigned>(j + 1)); }
// The planes that distances up to max_distance use; the others are empty.
constexpr int PlanesFor(std::int32_t max_distance) {
  return std::max(1, static_cast<int>(std::bit_width(static_cast<unsigned>(max_distance))));
}

// The grid's bytes, each written as the byte of `marked` XOR a flip; `marked`
// may be the grid itself.
struct GridBytes {
  const std::uint8_t* marked;
  std::uint8_t* cells;
  std::size_t size;
};

// A map of 15 rows and up to 31 columns as a chessboard: cell (c, r) is white
// when c + r is even. Each colour is two 16-byte masks, its even and its odd
// columns: column c is byte c / 2 of its mask, row r bit r / 2 of that byte.
// A map of 16 rows has no room for grid row 0, which is never open: its rows
// are numbered from row 1 (board row r - 1), and the kernels run on board
// rows alone.
using bounds::kChessboardColumns;
using bounds::kChessboardStride;
// Grid row minus board row: 0 for 15 rows, 1 for 16.
constexpr std::int32_t ChessboardRowShift(std::int32_t stride) { return stride - kChessboardStride; }
struct ChessboardMasks {
  alignas(16) std::uint8_t open[2][2][16] = {};  // [white, black][even, odd columns][byte]
  alignas(16) std::uint8_t edge[2][2][16] = {};  // open cells of column MapWidth and row MapHeight
};

// A map's cells as the kernels take them, kept while its marked copy is
// unchanged, with the kernels' working words. Bit order: bit i of the words
// is byte i of the grid (column-major, stride MapHeight + 1), so column-major
// order is the order of bits. Word arrays are 32-byte aligned at word 0 and
// padded with whole registers on both sides.
struct WaveMasks {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;   // MapHeight + 1
  std::int32_t columns = 0;  // MapWidth + 1
  std::int32_t words = 0;    // bit-order words of the grid, whole registers; 0 for a map beyond them
  const std::uint64_t* open = nullptr;
  const std::uint64_t* edge = nullptr;  // open cells of column MapWidth and row MapHeight
  bool edge_open = false;
  // One trace's start in bit order: the target's bit, the open cells but the
  // tank's and the target's, and the cells that end a scan (far edges, open
  // cells beside the tank).
  std::uint64_t* start = nullptr;
  std::uint64_t* unreached = nullptr;
  std::uint64_t* ending = nullptr;
  ChessboardMasks chessboard;  // for a map of the chessboard's size
  // A word per column, bit r - 1 for row r, for 32 to 64 rows: the open
  // cells, and the column wave's working words.
  std::int32_t column_words = 0;
  const std::uint64_t* column_open = nullptr;
  std::uint64_t* column_work[3 + kPlanes] = {};
};

// One trace: the target is an open cell other than the tank's; a tank outside
// the map has column and row -1. The chessboard's kernels take board rows
// (ChessboardRowShift) and give them in WaveEnd.
struct WaveTrace {
  WaveMasks* masks;
  std::int32_t tank_col;
  std::int32_t tank_row;
  std::int32_t target_col;
  std::int32_t target_row;
  bool ending_open;     // some cell ends a scan
  GridBytes grid;       // every byte written: the marked copy with the distances
  bool gfni;            // the AVX2 kernels write with GFNI (only where the CPU has it)
  std::uint32_t sides;  // SidesOnMap, for the forms that test the sides (not the chessboard)
};

// scan: the scan that ends the trace at cell (col, row), its first ending
// cell in column-major order; -1 when the wave ran empty or used up its scans.
struct WaveEnd {
  std::int32_t scan = -1;
  std::int32_t col = 0;
  std::int32_t row = 0;
};

// Two or four chessboard traces toward one target as ChessboardPairAvx2 and
// ChessboardQuadAvx512 leave them, for WriteChessboardLaneAvx2 to write each
// one's grid: per plane and colour (the target's, the near one) the even
// and the odd columns' masks, trace i in bytes 16i..16i + 15; the reached
// cells alike; where each trace ended.
inline constexpr int kChessboardPlanes = 7;  // b <= 64
inline constexpr int kMostLanes = 4;
struct alignas(64) ChessboardPairOut {
  std::uint8_t target_planes[kChessboardPlanes][2][16 * kMostLanes];
  std::uint8_t near_planes[kChessboardPlanes][2][16 * kMostLanes];
  std::uint8_t target_reached[2][16 * kMostLanes];
  std::uint8_t near_reached[2][16 * kMostLanes];
  WaveEnd end[kMostLanes];
};

// The kernels, one per layout (see TraceForm). The AVX2 ones only after the
// CPU check: they are compiled without -mavx2, each function carrying the
// target itself, so that nothing else picks up AVX2 instructions.
WaveEnd LaneWavePlain(const WaveTrace& wave);
#if defined(__x86_64__)
WaveEnd ChessboardWaveAvx2(const WaveTrace& wave);
WaveEnd LaneWaveAvx2(const WaveTrace& wave);
WaveEnd BitOrderWaveAvx2(const WaveTrace& wave);
WaveEnd ColumnWaveAvx2(const WaveTrace& wave);
// Two traces of one target (WaveTrace::grid unused) side by side, and the
// grid of one of them.
void ChessboardPairAvx2(const WaveTrace (&waves)[2], ChessboardPairOut& out);
void WriteChessboardLaneAvx2(const WaveTrace& wave, const ChessboardPairOut& out, int lane);
// Four at once in 512-bit registers, only where Avx512Available().
void ChessboardQuadAvx512(const WaveTrace (&waves)[4], ChessboardPairOut& out);
#endif

// A layout of the bits as the scan loop (RunWave, register_wave.h) runs it:
// Scan<phase>(j) runs scan j, phase j % 4 or -1 for one known at run time
// only; Ends<phase>(j) whether a cell of scan j ends the trace (asked only
// with kEnding); Empty() whether the last scan set no cell;
// CutAtFirstEnd(j) keeps the cells of scan j before its first ending cell
// and returns that cell; Write(j) writes the grid after j scans.
template <typename W>
concept WaveLayout = requires(W& wave, const W& done, std::int32_t j) {
  { W::kEnding } -> std::convertible_to<bool>;
  wave.template Scan<0>(j);
  wave.template Scan<1>(j);
  wave.template Scan<2>(j);
  wave.template Scan<3>(j);
  wave.template Scan<-1>(j);
  { done.template Ends<0>(j) } -> std::same_as<bool>;
  { done.template Ends<-1>(j) } -> std::same_as<bool>;
  { done.Empty() } -> std::same_as<bool>;
  { wave.CutAtFirstEnd(j) } -> std::same_as<WaveEnd>;
  wave.Write(j);
};

// Calls run.template operator()<N>() with N = n clamped to kMin..kMax: a
// count of words as a template argument. kMin is the least count the map
// sizes of a kernel's form give, so that no copy is compiled that no map
// reaches.
template <int kMin, int kMax, typename Run>
auto WithCount(int n, Run run) {
  static_assert(kMin >= 1 && kMin <= kMax);
  return [&]<int... k>(std::integer_sequence<int, k...>) {
    decltype(run.template operator()<kMin>()) result{};
    (void)((n <= k + kMin || k + kMin == kMax ? (result = run.template operator()<k + kMin>(), true) : false) || ...);
    return result;
  }
  (std::make_integer_sequence<int, kMax - kMin + 1>{});
}

}  // namespace vorlent
