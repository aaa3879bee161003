// The AVX2 kernels' shared parts: loads and stores, the Gray decode and the
// turning of distance planes into grid bytes with 256-bit registers. The eight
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

#include "ai/bit_wave.h"

#define VORLENT_AVX2 __attribute__((target("avx2"), always_inline)) inline
#define VORLENT_WAVE_SET avx2
#define VORLENT_WAVE_INLINE VORLENT_AVX2
#include "ai/register_wave.h"

namespace vorlent::avx2 {

VORLENT_AVX2 __m256i Load(const std::uint64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VORLENT_AVX2 void Store(std::uint64_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// P registers as one word of the lane layout, and its operations.
template <int P>
struct Regs {
  __m256i r[P];
};
template <int P>
struct RegOps {
  using V = Regs<P>;
  VORLENT_AVX2 static V Zero() {
    V v;
#pragma GCC unroll 8
    for (int i = 0; i < P; ++i) v.r[i] = _mm256_setzero_si256();
    return v;
  }
#define VORLENT_REG_OP(Name, expression)                                     \
  VORLENT_AVX2 static V Name(const V& a, const V& b) {                       \
    V v;                                                                     \
    _Pragma("GCC unroll 8") for (int i = 0; i < P; ++i) v.r[i] = expression; \
    return v;                                                                \
  }
  VORLENT_REG_OP(Or, _mm256_or_si256(a.r[i], b.r[i]))
  VORLENT_REG_OP(And, _mm256_and_si256(a.r[i], b.r[i]))
  VORLENT_REG_OP(AndNot, _mm256_andnot_si256(b.r[i], a.r[i]))
  VORLENT_REG_OP(Xor, _mm256_xor_si256(a.r[i], b.r[i]))
#undef VORLENT_REG_OP
  VORLENT_AVX2 static bool Any(const V& a) {
    __m256i any = a.r[0];
#pragma GCC unroll 8
    for (int i = 1; i < P; ++i) any = _mm256_or_si256(any, a.r[i]);
    return _mm256_testz_si256(any, any) == 0;
  }
};

// Gray to binary: bit k of a distance is the XOR of its Gray bits k and up.
VORLENT_AVX2 void GrayToBinary(const __m256i (&gray)[kPlanes], int used, __m256i (&binary)[kPlanes]) {
  __m256i bits = _mm256_setzero_si256();
#pragma GCC unroll 8
  for (int k = kPlanes - 1; k >= 0; --k) {
    if (k < used) bits = _mm256_xor_si256(bits, gray[k]);
    binary[k] = bits;
  }
}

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

// Writes words [w, w + 4) of the grid, 256 cells, from their planes' flips.
VORLENT_AVX2 void WriteBlock(const GridBytes& grid, std::int32_t w, const __m256i (&value)[8]) {
  __m256i groups[2][4];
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

// The grid's bytes from planes in the bit order: every word of the grid from
// `grid.marked`, the reached cells with their distances.
void WriteBitOrder(const GridBytes& grid, const std::uint64_t (&planes)[kPlanes][kRegisterBitWords],
                   const std::uint64_t* reached, std::int32_t words, int used);

}  // namespace vorlent::avx2
