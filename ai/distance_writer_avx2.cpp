// The bit wave's distances turned into grid bytes with 256-bit registers,
// four words (256 cells) at a time. The eight planes of a word are the bits
// of its cells' bytes; turning them into bytes is an 8 x 8 transpose of bits
// for every eight cells: first the planes' bytes are interleaved so that each
// 64-bit lane holds byte b of plane 0..7 (byte k from plane k), then the bits
// of each lane are transposed, so that byte c holds cell c's eight bits.
// Compiled without -mavx2; runs only after the CPU check.
#include <immintrin.h>

#include <bit>
#include <cstring>

#include "ai/bit_wave_kernel.h"

namespace vorlent {

namespace {

#define VORLENT_AVX2 __attribute__((target("avx2"), always_inline)) inline

VORLENT_AVX2 __m256i Load(const std::uint64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The bytes from `at` to the grid's end, fewer than 32.
__attribute__((target("avx2"), noinline)) void XorTail(const BitWaveDistances& d, std::size_t at, __m256i flip) {
  alignas(32) std::uint8_t bytes[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), flip);
  std::size_t i = 0;
  if (at + 16 <= d.size) {
    const __m128i marked = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d.marked + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d.cells + at), _mm_xor_si128(marked, _mm256_castsi256_si128(flip)));
    i = 16;
  }
  for (; at + i + 8 <= d.size; i += 8) {
    std::uint64_t word, mask;
    std::memcpy(&word, d.marked + at + i, 8);
    std::memcpy(&mask, bytes + i, 8);
    word ^= mask;
    std::memcpy(d.cells + at + i, &word, 8);
  }
  for (; at + i < d.size; ++i) d.cells[at + i] = d.marked[at + i] ^ bytes[i];
}

// Bytes [at, at + 32) of the grid: those of the marked copy XOR `flip`,
// without touching a byte past the grid.
VORLENT_AVX2 void XorBytes(const BitWaveDistances& d, std::size_t at, __m256i flip) {
  if (at >= d.size) return;
  if (at + 32 <= d.size) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d.cells + at),
                        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d.marked + at)), flip));
    return;
  }
  XorTail(d, at, flip);
}

// Swaps the bits of x selected by `mask` with those `shift` bits above them.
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

// Words [w, w + 4): `value` holds, for each word, the eight planes of what
// is XORed into its bytes (plane k: bit k of each byte).
VORLENT_AVX2 void WriteBlock(const BitWaveDistances& d, std::int32_t w, const __m256i (&value)[8]) {
  // Bytes of plane pairs side by side: lane 0 of `low` is word w, lane 1
  // word w + 2; `high` the same for words w + 1 and w + 3.
  __m256i low8[4], high8[4];
#pragma GCC unroll 4
  for (int p = 0; p < 4; ++p) {
    low8[p] = _mm256_unpacklo_epi8(value[2 * p], value[2 * p + 1]);
    high8[p] = _mm256_unpackhi_epi8(value[2 * p], value[2 * p + 1]);
  }
  // Then four planes side by side: [word half][byte half] of planes 0..3 and 4..7.
  __m256i quad[2][2][2];  // [planes 0..3 or 4..7][words w/w+2 or w+1/w+3][bytes 0..3 or 4..7]
#pragma GCC unroll 4
  for (int q = 0; q < 2; ++q) {
    quad[q][0][0] = _mm256_unpacklo_epi16(low8[2 * q], low8[2 * q + 1]);
    quad[q][0][1] = _mm256_unpackhi_epi16(low8[2 * q], low8[2 * q + 1]);
    quad[q][1][0] = _mm256_unpacklo_epi16(high8[2 * q], high8[2 * q + 1]);
    quad[q][1][1] = _mm256_unpackhi_epi16(high8[2 * q], high8[2 * q + 1]);
  }
#pragma GCC unroll 4
  for (int half = 0; half < 2; ++half) {
    // groups[g]: the 16 bytes 16g..16g + 15 of word w + half (lane 0) and of
    // word w + half + 2 (lane 1), eight cells a 64-bit lane.
    __m256i groups[4];
#pragma GCC unroll 4
    for (int b = 0; b < 2; ++b) {
      groups[2 * b] = TransposeBits(_mm256_unpacklo_epi32(quad[0][half][b], quad[1][half][b]));
      groups[2 * b + 1] = TransposeBits(_mm256_unpackhi_epi32(quad[0][half][b], quad[1][half][b]));
    }
    const std::size_t at = static_cast<std::size_t>(w + half) * 64;
    XorBytes(d, at, _mm256_permute2x128_si256(groups[0], groups[1], 0x20));
    XorBytes(d, at + 32, _mm256_permute2x128_si256(groups[2], groups[3], 0x20));
    XorBytes(d, at + 128, _mm256_permute2x128_si256(groups[0], groups[1], 0x31));
    XorBytes(d, at + 160, _mm256_permute2x128_si256(groups[2], groups[3], 0x31));
  }
}

// The distances with kUsed planes: no distance reaches 1 << kUsed.
template <int kUsed>
__attribute__((target("avx2"))) void WriteDistancesWith(const BitWaveDistances& in) {
  // Local copies: the grid's byte stores could alias the caller's pointers,
  // which would then be read again for every block.
  const BitWaveDistances d = in;
  const std::uint64_t* planes[kUsed > 0 ? kUsed : 1];
  for (int k = 0; k < kUsed; ++k) planes[k] = in.planes[k];
  const std::int32_t first = d.lo - d.lo % 4;
  for (std::int32_t w = first; w <= d.hi; w += 4) {
    const __m256i reached = _mm256_andnot_si256(Load(d.unreached + w), Load(d.open + w));
    if (_mm256_testz_si256(reached, reached) && d.marked == d.cells) continue;
    // The grid holds 254 at the reached cells: XOR in distance ^ 254 there.
    // 254 has every bit but bit 0, and the planes hold the distance
    // Gray-coded: each binary bit is the XOR of the Gray bits above it.
    __m256i value[8];
    __m256i binary = _mm256_setzero_si256();
#pragma GCC unroll 8
    for (int k = 7; k >= 0; --k) {
      if (k < kUsed) binary = _mm256_xor_si256(binary, Load(planes[k] + w));
      value[k] = k == 0 ? _mm256_and_si256(binary, reached) : _mm256_andnot_si256(binary, reached);
    }
    WriteBlock(d, w, value);
  }
}

}  // namespace

__attribute__((target("avx2"))) void WriteDistancesAvx2(const BitWaveDistances& d) {
  // Planes above the largest distance are empty: skip them.
  switch (std::bit_width(static_cast<unsigned>(d.max_distance))) {
    case 0: return WriteDistancesWith<0>(d);
    case 1: return WriteDistancesWith<1>(d);
    case 2: return WriteDistancesWith<2>(d);
    case 3: return WriteDistancesWith<3>(d);
    case 4: return WriteDistancesWith<4>(d);
    case 5: return WriteDistancesWith<5>(d);
    case 6: return WriteDistancesWith<6>(d);
    case 7: return WriteDistancesWith<7>(d);
    default: return WriteDistancesWith<8>(d);
  }
}

}  // namespace vorlent
