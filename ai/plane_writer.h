// The writers of the AVX2 kernels: distance planes into grid bytes. The eight
// planes of a 64-bit word are the bits of its 64 cells' bytes; turning them
// into bytes is an 8 x 8 transpose of bits for every eight cells: first the
// planes' bytes are interleaved so that each 64-bit lane holds byte b of
// every plane, then the bits of each lane are transposed, so that byte c
// holds cell c's eight bits. Included by simd_sets.h once per instruction
// set; with VORLENT_SET_GFNI the transpose is GFNI's affine instruction.
#if !defined(VORLENT_SET) || !defined(VORLENT_SIMD) || !defined(VORLENT_SET_GFNI)
#error "include simd_sets.h, not plane_writer.h"
#endif

#include <cstring>

namespace vorlent::VORLENT_SET {

using namespace ::vorlent::simd;

// Gray to binary: bit k of a distance is the XOR of its Gray bits k and up.
VORLENT_SIMD void GrayToBinary(const __m256i (&gray)[kPlanes], int used, __m256i (&binary)[kPlanes]) {
  __m256i bits = _mm256_setzero_si256();
#pragma GCC unroll 8
  for (int k = kPlanes - 1; k >= 0; --k) {
    if (k < used) bits = _mm256_xor_si256(bits, gray[k]);
    binary[k] = bits;
  }
}

// Bytes [at, at + 32) of the grid, without touching a byte past its end.
VORLENT_SIMD void XorBytes(const GridBytes& grid, std::size_t at, __m256i flip) {
  if (at >= grid.size) return;
  if (at + 32 <= grid.size) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(grid.cells + at),
                        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(grid.marked + at)), flip));
    return;
  }
  simd::XorTail(grid, at, flip);
}

// Columns `column` and `column` + 1 of the chessboard's grid, or the first
// alone when it is the last. Not XorBytes: its tail goes out of line, and a
// call clobbers the registers of every byte still to be written, which then
// go through the stack (200 more instructions a trace at 7 x 15). A board of
// 16 rows (kTall) holds rows 1 to 16 of 17-byte columns, whose row 0 keeps
// its marked byte.
template <bool kTall>
VORLENT_SIMD void XorColumns(const GridBytes& grid, std::size_t column, __m256i flip) {
  if constexpr (kTall) {
    constexpr std::size_t kStride = kChessboardStride + 1;
#pragma GCC unroll 2
    for (std::size_t half = 0; half < 2; ++half) {
      const std::size_t at = (column + half) * kStride;
      if (at + kStride > grid.size) return;
      const __m128i bytes = half == 0 ? _mm256_castsi256_si128(flip) : _mm256_extracti128_si256(flip, 1);
      grid.cells[at] = grid.marked[at];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(grid.cells + at + 1),
                       _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grid.marked + at + 1)), bytes));
    }
  } else {
    const std::size_t at = column * kChessboardStride;
    if (at + 2 * kChessboardStride <= grid.size) {
      _mm256_storeu_si256(
          reinterpret_cast<__m256i*>(grid.cells + at),
          _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(grid.marked + at)), flip));
    } else if (at + kChessboardStride <= grid.size) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(grid.cells + at),
                       _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grid.marked + at)),
                                     _mm256_castsi256_si128(flip)));
    }
  }
}

#if VORLENT_SET_GFNI
// The planes' bytes go into each lane from the top (plane 7 in byte 0), so
// that the affine instruction's matrix, whose byte 7 - j gives result bit j,
// is the lane itself: with byte c of the data 1 << c, result byte c bit r is
// bit c of plane r's byte.
VORLENT_SIMD __m256i TransposeBits(__m256i x) {
  return _mm256_gf2p8affine_epi64_epi8(_mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull)), x, 0);
}
VORLENT_SIMD const __m256i& PlaneInLane(const __m256i (&value)[8], int k) { return value[7 - k]; }
#else
// The masks of the transpose's three swaps, loaded from memory: as
// constants GCC built each one anew for every transpose from a general
// register, three instructions where one load does.
alignas(32) inline constexpr std::uint64_t kTransposeMasks[3][4] = {
    {0x00AA00AA00AA00AAull, 0x00AA00AA00AA00AAull, 0x00AA00AA00AA00AAull, 0x00AA00AA00AA00AAull},
    {0x0000CCCC0000CCCCull, 0x0000CCCC0000CCCCull, 0x0000CCCC0000CCCCull, 0x0000CCCC0000CCCCull},
    {0x00000000F0F0F0F0ull, 0x00000000F0F0F0F0ull, 0x00000000F0F0F0F0ull, 0x00000000F0F0F0F0ull}};

// Swaps the bits of x selected by mask `m` with those kShift bits above them.
template <int kShift>
VORLENT_SIMD __m256i DeltaSwap(__m256i x, int m) {
  __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(kTransposeMasks[m]));
  __asm__("" : "+x"(mask));  // a value GCC cannot rebuild from its bits
  const __m256i t = _mm256_and_si256(_mm256_xor_si256(x, _mm256_srli_epi64(x, kShift)), mask);
  return _mm256_xor_si256(x, _mm256_xor_si256(t, _mm256_slli_epi64(t, kShift)));
}

// In every 64-bit lane, byte r bit c goes to byte c bit r.
VORLENT_SIMD __m256i TransposeBits(__m256i x) {
  x = DeltaSwap<7>(x, 0);
  x = DeltaSwap<14>(x, 1);
  return DeltaSwap<28>(x, 2);
}
// Byte k of each lane from plane k.
VORLENT_SIMD const __m256i& PlaneInLane(const __m256i (&value)[8], int k) { return value[k]; }
#endif

// The masks XORed into the bytes of four words: `binary` the distances'
// planes, `reached` the cells that hold one. The grid holds 254 at the
// reached cells, and 254 has every bit but bit 0.
VORLENT_SIMD void FlipsOf(const __m256i (&binary)[8], __m256i reached, __m256i (&value)[8]) {
  value[0] = _mm256_and_si256(binary[0], reached);
#pragma GCC unroll 8
  for (int k = 1; k < 8; ++k) value[k] = _mm256_andnot_si256(binary[k], reached);
}

// The bytes of four words, 64 cells each, from their eight planes:
// groups[h][g] holds bytes 16g..16g + 15 of word h (lane 0) and of word
// h + 2 (lane 1). Only groups[h][g] with 4h + g < `used_groups` are made.
VORLENT_SIMD void PlanesToBytes(const __m256i (&value)[8], __m256i (&groups)[2][4], int used_groups = 8) {
  // Bytes of plane pairs side by side: lane 0 of `low` is word 0, lane 1
  // word 2; `high` the same for words 1 and 3.
  __m256i low8[4], high8[4];
  const bool high = used_groups > 4;
#pragma GCC unroll 4
  for (int p = 0; p < 4; ++p) {
    low8[p] = _mm256_unpacklo_epi8(PlaneInLane(value, 2 * p), PlaneInLane(value, 2 * p + 1));
    if (high) high8[p] = _mm256_unpackhi_epi8(PlaneInLane(value, 2 * p), PlaneInLane(value, 2 * p + 1));
  }
  // Then four planes side by side: [planes 0..3 or 4..7][words 0/2 or 1/3][bytes 0..3 or 4..7].
  __m256i quad[2][2][2];
#pragma GCC unroll 4
  for (int q = 0; q < 2; ++q) {
    quad[q][0][0] = _mm256_unpacklo_epi16(low8[2 * q], low8[2 * q + 1]);
    if (used_groups > 2) quad[q][0][1] = _mm256_unpackhi_epi16(low8[2 * q], low8[2 * q + 1]);
    if (high) quad[q][1][0] = _mm256_unpacklo_epi16(high8[2 * q], high8[2 * q + 1]);
    if (used_groups > 6) quad[q][1][1] = _mm256_unpackhi_epi16(high8[2 * q], high8[2 * q + 1]);
  }
#pragma GCC unroll 4
  for (int h = 0; h < 2; ++h) {
#pragma GCC unroll 4
    for (int b = 0; b < 2; ++b) {
      if (4 * h + 2 * b >= used_groups) continue;
      groups[h][2 * b] = TransposeBits(_mm256_unpacklo_epi32(quad[0][h][b], quad[1][h][b]));
      if (4 * h + 2 * b + 1 < used_groups)
        groups[h][2 * b + 1] = TransposeBits(_mm256_unpackhi_epi32(quad[0][h][b], quad[1][h][b]));
    }
  }
}

// The flips of four words from their Gray-coded planes.
VORLENT_SIMD void FlipsFromGray(const __m256i (&gray)[kPlanes], int used, __m256i reached, __m256i (&value)[kPlanes]) {
  __m256i binary[kPlanes];
  GrayToBinary(gray, used, binary);
  FlipsOf(binary, reached, value);
}

// The grid's bytes from planes in the bit order: every word of the grid from
// `grid.marked`, the reached cells with their distances, 256 cells a step.
// Out of line, as it is called from many kernels.
inline __attribute__((target(VORLENT_SET_TARGET), noinline)) void WriteBitOrder(
    const GridBytes& grid_in, const std::uint64_t (&planes)[kPlanes][kRegisterBitWords], const std::uint64_t* reached,
    std::int32_t words, int used) {
  const GridBytes grid = grid_in;  // see WriteChessboard
  for (std::int32_t w = 0; w < words; w += 4) {
    __m256i gray[kPlanes], value[kPlanes], groups[2][4];
#pragma GCC unroll 8
    for (int k = 0; k < kPlanes; ++k) gray[k] = k < used ? simd::Load(planes[k] + w) : _mm256_setzero_si256();
    FlipsFromGray(gray, used, simd::Load(reached + w), value);
    PlanesToBytes(value, groups);
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
      const std::size_t at = static_cast<std::size_t>(w + h) * 64;
      XorBytes(grid, at, _mm256_permute2x128_si256(groups[h][0], groups[h][1], 0x20));
      XorBytes(grid, at + 32, _mm256_permute2x128_si256(groups[h][2], groups[h][3], 0x20));
      XorBytes(grid, at + 128, _mm256_permute2x128_si256(groups[h][0], groups[h][1], 0x31));
      XorBytes(grid, at + 160, _mm256_permute2x128_si256(groups[h][2], groups[h][3], 0x31));
    }
  }
}

// Register s of the chessboard's writer: [white even | black odd] or [black
// even | white odd].
VORLENT_SIMD __m256i BoardPair(int s, const simd::Colour& white, const simd::Colour& black) {
  return s == 0 ? _mm256_set_m128i(black.odd, white.even) : _mm256_set_m128i(white.odd, black.even);
}

// The chessboard's grid. Register s: [white even | black odd] or [black even
// | white odd]: a byte of the first and the same byte of the second are the
// even and odd rows of one column, white first in even columns and black
// first in odd ones, so interleaving their bytes gives two whole columns.
// The planes hold b of each colour's distances (2b + 1 on the near colour,
// 2b on the target's). Only the map's `columns` (MapWidth + 1) are turned
// into bytes, four at a time.
template <bool kTargetWhite, bool kTall, int kGroups = 8>
VORLENT_SIMD void WriteChessboard(const GridBytes& grid, const simd::Colour (&target_planes)[simd::kBoardPlanes],
                                  const simd::Colour (&near_planes)[simd::kBoardPlanes], int used,
                                  const simd::Colour& target_reached, const simd::Colour& near_reached) {
  constexpr int used_groups = kGroups;
  // A copy the stores cannot alias: through `grid`, every store of a byte
  // made the compiler read the pointers and the size again.
  const GridBytes out = grid;
  using simd::Colour;
  const Colour* white = kTargetWhite ? target_planes : near_planes;
  const Colour* black = kTargetWhite ? near_planes : target_planes;
  const Colour& white_reached = kTargetWhite ? target_reached : near_reached;
  const Colour& black_reached = kTargetWhite ? near_reached : target_reached;
  // Distance bit 0 is set on the near colour's cells.
  const __m128i white_odd = kTargetWhite ? _mm_setzero_si128() : _mm_set1_epi8(-1);
  const __m128i black_odd = kTargetWhite ? _mm_set1_epi8(-1) : _mm_setzero_si128();
  __m256i bytes[2][2][4];
#pragma GCC unroll 2
  for (int s = 0; s < 2; ++s) {
    const __m256i reached = VORLENT_SET::BoardPair(s, white_reached, black_reached);
    // Distance bit k + 1 in plane k.
    __m256i gray[kPlanes], binary[kPlanes], distance[kPlanes], value[kPlanes];
#pragma GCC unroll 8
    for (int k = 0; k < kPlanes; ++k)
      gray[k] = k < simd::kBoardPlanes ? VORLENT_SET::BoardPair(s, white[k], black[k]) : _mm256_setzero_si256();
    GrayToBinary(gray, used, binary);
#pragma GCC unroll 8
    for (int k = 1; k < kPlanes; ++k) distance[k] = binary[k - 1];
    distance[0] = _mm256_and_si256(
        reached, s == 0 ? _mm256_set_m128i(black_odd, white_odd) : _mm256_set_m128i(white_odd, black_odd));
    FlipsOf(distance, reached, value);
    PlanesToBytes(value, bytes[s], used_groups);
  }
  // bytes[s][h][g]: bytes 2g and 2g + 1 of word h, eight rows each.
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
#pragma GCC unroll 4
    for (int g = 0; g < 4; ++g) {
      if (4 * h + g >= used_groups) break;
      const std::size_t column = 2 * static_cast<std::size_t>(8 * h + 2 * g);
      XorColumns<kTall>(out, column, _mm256_unpacklo_epi8(bytes[0][h][g], bytes[1][h][g]));
      XorColumns<kTall>(out, column + 2, _mm256_unpackhi_epi8(bytes[0][h][g], bytes[1][h][g]));
    }
  }
}

// The grid of 16- or 32-bit columns straight from the lanes (kPairs
// registers of even columns, then kPairs of odd ones): a column is 16 or 32
// whole bytes of the grid, so the bytes of an even and an odd column, turned
// out of the same lane of their registers, lie side by side.
template <int kLaneBytes, int kPairs>
VORLENT_SIMD void WriteLanes(const GridBytes& grid_in, const simd::Regs<2 * kPairs> (&planes)[kPlanes][1],
                             const simd::Regs<2 * kPairs>& reached, int used) {
  const GridBytes grid = grid_in;                  // see WriteChessboard
  constexpr int kLanes = 32 / kLaneBytes;          // columns of one parity per register
  constexpr std::size_t kColumn = 8 * kLaneBytes;  // grid bytes per column
#pragma GCC unroll 4
  for (int i = 0; i < kPairs; ++i) {
    __m256i groups[2][2][4];  // [even, odd][word h, h + 2][16 bytes]
#pragma GCC unroll 2
    for (int odd = 0; odd < 2; ++odd) {
      __m256i gray[kPlanes], value[kPlanes];
#pragma GCC unroll 8
      for (int k = 0; k < kPlanes; ++k) gray[k] = planes[k][0].r[odd * kPairs + i];
      FlipsFromGray(gray, used, reached.r[odd * kPairs + i], value);
      PlanesToBytes(value, groups[odd]);
    }
    // Word x of a register holds lanes 64 / (8 * kLaneBytes) * x on.
#pragma GCC unroll 4
    for (int x = 0; x < 4; ++x) {
      const int h = x % 2;
      const auto lane = static_cast<std::size_t>(kLanes * i + 8 / kLaneBytes * x);
      const int halves = x < 2 ? 0x20 : 0x31;
      if constexpr (kLaneBytes == 2) {
        // Four columns a word, 16 bytes each: even column then odd column.
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g) {
          const __m256i both = halves == 0x20 ? _mm256_permute2x128_si256(groups[0][h][g], groups[1][h][g], 0x20)
                                              : _mm256_permute2x128_si256(groups[0][h][g], groups[1][h][g], 0x31);
          XorBytes(grid, 2 * (lane + g) * kColumn, both);
        }
      } else {
        // Two columns a word, 32 bytes each.
#pragma GCC unroll 2
        for (int c = 0; c < 2; ++c) {
#pragma GCC unroll 2
          for (int odd = 0; odd < 2; ++odd) {
            const __m256i& lo = groups[odd][h][2 * c];
            const __m256i& hi = groups[odd][h][2 * c + 1];
            const __m256i column =
                halves == 0x20 ? _mm256_permute2x128_si256(lo, hi, 0x20) : _mm256_permute2x128_si256(lo, hi, 0x31);
            XorBytes(grid, (2 * (lane + c) + odd) * kColumn, column);
          }
        }
      }
    }
  }
}

// The column wave's grid: the marked copy, then columns [lo, hi] with their
// distances (a word per column, bit r - 1 row r, four columns a register).
// Each column's 64 rows are written from the copy, which no store touches,
// so no load waits for the column before; the bytes past its last row get
// the copy's values until the next column writes its own.
VORLENT_SIMD void WriteColumns(const GridBytes& grid_in, const WaveMasks& m, std::int32_t lo, std::int32_t hi,
                               const std::uint64_t* unreached, const std::uint64_t* const* planes, int used) {
  const GridBytes grid = grid_in;  // see WriteChessboard
  std::memcpy(grid.cells, grid.marked, grid.size);
  const auto stride = static_cast<std::size_t>(m.stride);
  for (std::int32_t w = lo; w <= hi; w += 4) {
    const __m256i reached = _mm256_andnot_si256(simd::Load(unreached + w), simd::Load(m.column_open + w));
    if (_mm256_testz_si256(reached, reached)) continue;
    __m256i gray[kPlanes], value[kPlanes], groups[2][4];
#pragma GCC unroll 8
    for (int k = 0; k < kPlanes; ++k) gray[k] = simd::Load(planes[k] + w);
    FlipsFromGray(gray, used, reached, value);
    PlanesToBytes(value, groups);
    // groups[h][g]: bytes 16g.. of column w + h (low half), w + h + 2 (high).
    for (int x = 0; x < 4; ++x) {
      const std::int32_t col = w + x;
      if (col < 1 || col > m.width) continue;
      const __m256i(&g)[4] = groups[x % 2];
      const std::size_t at = static_cast<std::size_t>(col) * stride + 1;
      if (x < 2) {
        XorBytes(grid, at, _mm256_permute2x128_si256(g[0], g[1], 0x20));
        if (m.height > 32) XorBytes(grid, at + 32, _mm256_permute2x128_si256(g[2], g[3], 0x20));
      } else {
        XorBytes(grid, at, _mm256_permute2x128_si256(g[0], g[1], 0x31));
        if (m.height > 32) XorBytes(grid, at + 32, _mm256_permute2x128_si256(g[2], g[3], 0x31));
      }
    }
  }
}

}  // namespace vorlent::VORLENT_SET
