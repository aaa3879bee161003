// Turning the bit wave's distance planes into grid bytes with 256-bit
// registers, shared by the distance writer and the lane kernel. The eight
// planes of a 64-bit word are the bits of its 64 cells' bytes; turning them
// into bytes is an 8 x 8 transpose of bits for every eight cells: first the
// planes' bytes are interleaved so that each 64-bit lane holds byte b of
// planes 0..7 (byte k from plane k), then the bits of each lane are
// transposed, so that byte c holds cell c's eight bits. Only for code that
// runs after the CPU check; every function carries the AVX2 target itself.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "ai/bit_wave_kernel.h"

#define VORLENT_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace vorlent::plane_bytes {

using vorlent::GridBytes;

// The bytes from `at` to the grid's end, fewer than 32.
__attribute__((target("avx2"))) void XorTail(const GridBytes& grid, std::size_t at, __m256i flip);

// Bytes [at, at + 32) of the grid, without touching a byte past its end.
VORLENT_AVX2 void XorBytes(const GridBytes& grid, std::size_t at, __m256i flip) {
  if (at >= grid.size) return;
  if (at + 32 <= grid.size) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(grid.cells + at),
                        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(grid.marked + at)), flip));
    return;
  }
  XorTail(grid, at, flip);
}

// Swaps the bits of x selected by `mask` with those kShift bits above them.
template <int kShift>
VORLENT_AVX2 __m256i DeltaSwap(__m256i x, long long mask) {
  const __m256i t = _mm256_and_si256(_mm256_xor_si256(x, _mm256_srli_epi64(x, kShift)), _mm256_set1_epi64x(mask));
  return _mm256_xor_si256(x, _mm256_xor_si256(t, _mm256_slli_epi64(t, kShift)));
}

// In every 64-bit lane, byte r bit c goes to byte c bit r.
VORLENT_AVX2 __m256i TransposeBits(__m256i x) {
  x = DeltaSwap<7>(x, 0x00AA00AA00AA00AALL);
  x = DeltaSwap<14>(x, 0x0000CCCC0000CCCCLL);
  return DeltaSwap<28>(x, 0x00000000F0F0F0F0LL);
}

// The masks XORed into the bytes of four words: `binary` the distances'
// planes, `reached` the cells that hold one. The grid holds 254 at the
// reached cells, and 254 has every bit but bit 0.
VORLENT_AVX2 void FlipsOf(const __m256i (&binary)[8], __m256i reached, __m256i (&value)[8]) {
  value[0] = _mm256_and_si256(binary[0], reached);
#pragma GCC unroll 8
  for (int k = 1; k < 8; ++k) value[k] = _mm256_andnot_si256(binary[k], reached);
}

// The bytes of four words, 64 cells each, from their eight planes:
// groups[h][g] holds bytes 16g..16g + 15 of word h (lane 0) and of word
// h + 2 (lane 1).
VORLENT_AVX2 void PlanesToBytes(const __m256i (&value)[8], __m256i (&groups)[2][4]) {
  // Bytes of plane pairs side by side: lane 0 of `low` is word 0, lane 1
  // word 2; `high` the same for words 1 and 3.
  __m256i low8[4], high8[4];
#pragma GCC unroll 4
  for (int p = 0; p < 4; ++p) {
    low8[p] = _mm256_unpacklo_epi8(value[2 * p], value[2 * p + 1]);
    high8[p] = _mm256_unpackhi_epi8(value[2 * p], value[2 * p + 1]);
  }
  // Then four planes side by side: [planes 0..3 or 4..7][words 0/2 or 1/3][bytes 0..3 or 4..7].
  __m256i quad[2][2][2];
#pragma GCC unroll 4
  for (int q = 0; q < 2; ++q) {
    quad[q][0][0] = _mm256_unpacklo_epi16(low8[2 * q], low8[2 * q + 1]);
    quad[q][0][1] = _mm256_unpackhi_epi16(low8[2 * q], low8[2 * q + 1]);
    quad[q][1][0] = _mm256_unpacklo_epi16(high8[2 * q], high8[2 * q + 1]);
    quad[q][1][1] = _mm256_unpackhi_epi16(high8[2 * q], high8[2 * q + 1]);
  }
#pragma GCC unroll 4
  for (int h = 0; h < 2; ++h) {
#pragma GCC unroll 4
    for (int b = 0; b < 2; ++b) {
      groups[h][2 * b] = TransposeBits(_mm256_unpacklo_epi32(quad[0][h][b], quad[1][h][b]));
      groups[h][2 * b + 1] = TransposeBits(_mm256_unpackhi_epi32(quad[0][h][b], quad[1][h][b]));
    }
  }
}

}  // namespace vorlent::plane_bytes
