// The bit wave's step with 256-bit registers. Compiled without -mavx2: only
// this function carries the target attribute, so nothing else of the program
// can pick up AVX2 instructions, and it runs only after the CPU check.
#include <immintrin.h>

#include <bit>
#include <cstring>

#include "ai/bit_wave_kernel.h"

namespace vorlent {

namespace {

// Unaligned, because the step reads f at words such as w - 1 or w + q + 1, which fall off the
// 32-byte boundaries.
__attribute__((target("avx2"))) inline __m256i Load(const std::uint64_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Folds the four words into one by halves: the upper two are ORed onto the lower two, then those
// two onto each other.
__attribute__((target("avx2"))) inline std::uint64_t OrLanes(__m256i v) {
  const __m128i half = _mm_or_si128(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) | static_cast<std::uint64_t>(_mm_extract_epi64(half, 1));
}

// The small wave with kVectors registers per mask. kAligned: the stride
// divides 64, so every word starts at row 0, which is never open: a step up
// or down never crosses a word and needs no carry.
template <int kVectors, bool kAligned>
__attribute__((target("avx2"))) std::int32_t SmallWave(const SmallBitWave& s) {
  __m256i f[kVectors], u[kVectors], ending[kVectors];
#pragma GCC unroll 8
  for (int i = 0; i < kVectors; ++i) {
    f[i] = Load(s.f + 4 * i);
    u[i] = Load(s.unreached + 4 * i);
    ending[i] = Load(s.ending + 4 * i);
  }
  // The counts are known only at run time, so they sit in registers. With a stride of 20, bit 50
  // of a word moves to bit 70, which is bit 6 of the next word: 50 - 44.
  const __m128i r = _mm_cvtsi32_si128(s.stride);
  const __m128i r_carry = _mm_cvtsi32_si128(64 - s.stride);
  const __m256i zero = _mm256_setzero_si256();
  for (int k = 0; k < 8; ++k) {
#pragma GCC unroll 8
    // Scans XOR into the planes, so they must start at zero. The aligned stores need each plane on
    // a 32-byte boundary.
    for (int i = 0; i < kVectors; ++i) _mm256_store_si256(reinterpret_cast<__m256i*>(s.planes[k]) + i, zero);
  }
  std::int32_t result = -1;
  std::int32_t j = 0;
  for (; j < s.scans; ++j) {
    // Tested before the scan expands, so on a hit f still holds the cells of scan j, and neither u
    // nor the planes have seen that scan.
    __m256i hit = zero;
#pragma GCC unroll 8
    for (int i = 0; i < kVectors; ++i) hit = _mm256_or_si256(hit, _mm256_and_si256(f[i], ending[i]));
    if (!_mm256_testz_si256(hit, hit)) {
      result = j;
      break;
    }
    // The words before and after each word, across the registers.
    __m256i rotated_up[kVectors], rotated_down[kVectors];
#pragma GCC unroll 8
    // Both rotations are taken for all registers before the next loop overwrites f, since register
    // i needs the old cells of i - 1.
    for (int i = 0; i < kVectors; ++i) {
      rotated_up[i] = _mm256_permute4x64_epi64(f[i], 0x93);    // word 3, 0, 1, 2
      rotated_down[i] = _mm256_permute4x64_epi64(f[i], 0x39);  // word 1, 2, 3, 0
    }
    // Scans 0, 1, 2, 3 take planes 0, 1, 0, 2. A cell at distance 3 is XORed in by the first three
    // and ends with plane 1 alone set: 2, the Gray code of 3.
    __m256i* plane = reinterpret_cast<__m256i*>(s.planes[__builtin_ctz(static_cast<unsigned>(j + 1))]);
    __m256i any = zero;
#pragma GCC unroll 8
    for (int i = 0; i < kVectors; ++i) {
      // The rotation wraps within its own register, so the wrapped word is replaced by the
      // neighbour's. For i = 1, prev becomes words 3, 4, 5, 6. The outermost registers take zero
      // there.
      const __m256i prev = _mm256_blend_epi32(rotated_up[i], i > 0 ? rotated_up[i - 1] : zero, 0x03);
      const __m256i next = _mm256_blend_epi32(rotated_down[i], i + 1 < kVectors ? rotated_down[i + 1] : zero, 0xC0);
      const __m256i from_left = _mm256_or_si256(_mm256_sll_epi64(f[i], r), _mm256_srl_epi64(prev, r_carry));
      const __m256i from_right = _mm256_or_si256(_mm256_srl_epi64(f[i], r), _mm256_sll_epi64(next, r_carry));
      __m256i from_above = _mm256_slli_epi64(f[i], 1);
      __m256i from_below = _mm256_srli_epi64(f[i], 1);
      if constexpr (!kAligned) {
        from_above = _mm256_or_si256(from_above, _mm256_srli_epi64(prev, 63));
        from_below = _mm256_or_si256(from_below, _mm256_slli_epi64(next, 63));
      }
      const __m256i reached = _mm256_and_si256(
          _mm256_or_si256(_mm256_or_si256(from_left, from_right), _mm256_or_si256(from_above, from_below)), u[i]);
      // The XOR must come before u loses the reached cells: a cell at distance d counts scans 0 to
      // d - 1, the last of which reaches it.
      _mm256_store_si256(plane + i, _mm256_xor_si256(_mm256_load_si256(plane + i), u[i]));
      u[i] = _mm256_andnot_si256(reached, u[i]);
      f[i] = reached;
      any = _mm256_or_si256(any, reached);
    }
    // Leaves before j is raised, so a scan that reaches nothing is not counted: if scans 0 and 1
    // reach cells and scan 2 none, expanded is 2, the largest distance. The idle scan's XOR
    // touched only cells that stay unreached.
    if (_mm256_testz_si256(any, any)) break;
  }
  *s.expanded = j;
#pragma GCC unroll 8
  for (int i = 0; i < kVectors; ++i) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.f + 4 * i), f[i]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.unreached + 4 * i), u[i]);
  }
  return result;
}

template <bool kAligned>
__attribute__((target("avx2"))) std::int32_t SmallWaveOf(const SmallBitWave& wave) {
  // The word count is a multiple of 4 up to 24, which gives one to six registers; the default case
  // is six.
  switch (wave.words / 4) {
    case 1: return SmallWave<1, kAligned>(wave);
    case 2: return SmallWave<2, kAligned>(wave);
    case 3: return SmallWave<3, kAligned>(wave);
    case 4: return SmallWave<4, kAligned>(wave);
    case 5: return SmallWave<5, kAligned>(wave);
    default: return SmallWave<6, kAligned>(wave);
  }
}

}  // namespace

__attribute__((target("avx2"))) std::int32_t SmallBitWaveAvx2(const SmallBitWave& wave) {
  switch (wave.stride) {
    // Columns of whole lanes take the lane form.
    case 8:
    case 16:
    case 32: return SmallLaneWaveAvx2(wave);
    // With 8, 16 and 32 gone and the stride below 64, only 1, 2 and 4 still divide 64 and can do
    // without the carries.
    default: return 64 % wave.stride == 0 ? SmallWaveOf<true>(wave) : SmallWaveOf<false>(wave);
  }
}

__attribute__((target("avx2"))) BitWaveStepResult BitWaveStepAvx2(const BitWaveStep& s) {
  // A shift by 64 leaves zero, so a stride of 64 (whole words) needs no case
  // of its own.
  const std::int32_t q = s.stride / 64;
  // A stride of 65 gives q = 1, r = 1 and a carry of 63, so a cell's left neighbour comes from
  // words w - 1 and w - 2.
  const __m128i r = _mm_cvtsi32_si128(s.stride % 64);
  const __m128i r_carry = _mm_cvtsi32_si128(64 - s.stride % 64);
  const std::uint64_t* f = s.f;
  __m256i any = _mm256_setzero_si256();
  __m256i at_edge = _mm256_setzero_si256();
  // Each pass handles words w to w + 3. `next` must not overlap f, because the following pass
  // still reads f[w - 1] and, for q = 1, f[w - 2], after `next` has been stored there.
  for (std::int32_t w = s.lo; w <= s.hi; w += 4) {
    const __m256i mid = Load(f + w);
    const __m256i from_left =
        _mm256_or_si256(_mm256_sll_epi64(Load(f + w - q), r), _mm256_srl_epi64(Load(f + w - q - 1), r_carry));
    const __m256i from_right =
        _mm256_or_si256(_mm256_srl_epi64(Load(f + w + q), r), _mm256_sll_epi64(Load(f + w + q + 1), r_carry));
    const __m256i from_above = _mm256_or_si256(_mm256_slli_epi64(mid, 1), _mm256_srli_epi64(Load(f + w - 1), 63));
    const __m256i from_below = _mm256_or_si256(_mm256_srli_epi64(mid, 1), _mm256_slli_epi64(Load(f + w + 1), 63));
    // Held in a register so that the plane gets the cells as they were before this scan, whatever
    // order the stores below take.
    const __m256i open = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.unreached + w));
    const __m256i reached = _mm256_and_si256(
        _mm256_or_si256(_mm256_or_si256(from_left, from_right), _mm256_or_si256(from_above, from_below)), open);
    __m256i* p = reinterpret_cast<__m256i*>(s.plane + w);
    _mm256_store_si256(p, _mm256_xor_si256(_mm256_load_si256(p), open));
    _mm256_store_si256(reinterpret_cast<__m256i*>(s.unreached + w), _mm256_andnot_si256(reached, open));
    _mm256_store_si256(reinterpret_cast<__m256i*>(s.next + w), reached);
    any = _mm256_or_si256(any, reached);
    at_edge = _mm256_or_si256(
        at_edge, _mm256_and_si256(reached, _mm256_load_si256(reinterpret_cast<const __m256i*>(s.edge + w))));
  }
  return {OrLanes(any), OrLanes(at_edge)};
}

}  // namespace vorlent
