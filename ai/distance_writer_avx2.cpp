// The bit wave's distances turned into grid bytes with 256-bit registers,
// four words (256 cells) at a time. Compiled without -mavx2; runs only after
// the CPU check.
#include <bit>
#include <cstring>

#include "ai/bit_wave_kernel.h"
#include "ai/plane_bytes_avx2.h"
#include "ai/wave_rules.h"

namespace vorlent {

namespace plane_bytes {

__attribute__((target("avx2"), noinline)) void XorTail(const GridBytes& grid, std::size_t at, __m256i flip) {
  alignas(32) std::uint8_t bytes[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), flip);
  std::size_t i = 0;
  if (at + 16 <= grid.size) {
    const __m128i marked = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grid.marked + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(grid.cells + at), _mm_xor_si128(marked, _mm256_castsi256_si128(flip)));
    i = 16;
  }
  for (; at + i + 8 <= grid.size; i += 8) {
    std::uint64_t word, mask;
    std::memcpy(&word, grid.marked + at + i, 8);
    std::memcpy(&mask, bytes + i, 8);
    word ^= mask;
    std::memcpy(grid.cells + at + i, &word, 8);
  }
  for (; at + i < grid.size; ++i) grid.cells[at + i] = grid.marked[at + i] ^ bytes[i];
}

}  // namespace plane_bytes

namespace {

using plane_bytes::GridBytes;
using plane_bytes::XorBytes;

VORLENT_AVX2 __m256i Load(const std::uint64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Words [w, w + 4) of the grid from their planes' masks.
VORLENT_AVX2 void WriteBlock(const GridBytes& grid, std::int32_t w, const __m256i (&value)[8]) {
  __m256i groups[2][4];
  plane_bytes::PlanesToBytes(value, groups);
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    const std::size_t at = static_cast<std::size_t>(w + h) * 64;
    XorBytes(grid, at, _mm256_permute2x128_si256(groups[h][0], groups[h][1], 0x20));
    XorBytes(grid, at + 32, _mm256_permute2x128_si256(groups[h][2], groups[h][3], 0x20));
    XorBytes(grid, at + 128, _mm256_permute2x128_si256(groups[h][0], groups[h][1], 0x31));
    XorBytes(grid, at + 160, _mm256_permute2x128_si256(groups[h][2], groups[h][3], 0x31));
  }
}

// The distances with kUsed planes: no distance reaches 1 << kUsed.
template <int kUsed>
__attribute__((target("avx2"))) void WriteDistancesWith(const BitWaveDistances& in) {
  // Local copies: the grid's byte stores could alias the caller's pointers,
  // which would then be read again for every block.
  const BitWaveDistances d = in;
  const std::uint64_t* planes[kUsed];
  for (int k = 0; k < kUsed; ++k) planes[k] = in.planes[k];
  const GridBytes grid{d.marked, d.cells, d.size};
  const std::int32_t first = d.lo - d.lo % 4;
  for (std::int32_t w = first; w <= d.hi; w += 4) {
    const __m256i reached = _mm256_andnot_si256(Load(d.unreached + w), Load(d.open + w));
    if (_mm256_testz_si256(reached, reached) && d.marked == d.cells) continue;
    // The planes hold the distance Gray-coded: each binary bit is the XOR of
    // the Gray bits above it.
    __m256i binary[8];
    __m256i bits = _mm256_setzero_si256();
#pragma GCC unroll 8
    for (int k = 7; k >= 0; --k) {
      if (k < kUsed) bits = _mm256_xor_si256(bits, Load(planes[k] + w));
      binary[k] = bits;
    }
    __m256i value[8];
    plane_bytes::FlipsOf(binary, reached, value);
    WriteBlock(grid, w, value);
  }
}

}  // namespace

__attribute__((target("avx2"))) void WriteDistancesAvx2(const BitWaveDistances& d) {
  WithPlanesUsed(d.max_distance, [&]<int kUsed>() { WriteDistancesWith<kUsed>(d); });
}

}  // namespace vorlent
