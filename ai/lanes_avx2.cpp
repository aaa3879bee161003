// The bit wave with 256-bit registers for maps held in registers, as the
// lane layout of two word types:
//
// - lanes, for columns of 8, 16 or 32 bits (7, 15 or 31 rows): the even
//   columns in half of the word's registers, the odd ones in the other
//   half, lane = column / 2, so that of a cell's neighbours beside it only
//   one needs a lane shift;
// - the bit order, for other heights: its lanes the columns as they lie, a
//   step beside being a shift by the stride across the registers.
// Both join a register's neighbours as soon as they are made (Reach).
#include <immintrin.h>

#include <cstring>

#include "ai/bit_wave.h"

#define VORLENT_KERNEL "ai/lanes_wave.h"
#include "ai/simd_sets.h"

namespace vorlent {

namespace simd {

__attribute__((target("avx2"), noinline)) void XorTail(const GridBytes& grid, std::size_t at, __m256i flip) {
  alignas(32) std::uint8_t bytes[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), flip);
  // 16 bytes, then 8 at a time, then single bytes: a tail of up to 31.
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

}  // namespace simd

WaveEnd LaneWaveAvx2(const WaveTrace& w) { return w.gfni ? gfni::LaneWave(w) : avx2::LaneWave(w); }
WaveEnd BitOrderWaveAvx2(const WaveTrace& w) { return w.gfni ? gfni::BitOrderWave(w) : avx2::BitOrderWave(w); }

}  // namespace vorlent
