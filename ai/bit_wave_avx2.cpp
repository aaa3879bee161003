// The bit wave's step with 256-bit registers. Compiled without -mavx2: only
// this function carries the target attribute, so nothing else of the program
// can pick up AVX2 instructions, and it runs only after the CPU check.
#include <immintrin.h>

#include <bit>
#include <cstring>

#include "ai/bit_wave_kernel.h"

namespace vorlent {

namespace {

__attribute__((target("avx2"))) inline __m256i Load(const std::uint64_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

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
  const __m128i r = _mm_cvtsi32_si128(s.stride);
  const __m128i r_carry = _mm_cvtsi32_si128(64 - s.stride);
  const __m256i zero = _mm256_setzero_si256();
  for (int k = 0; k < 8; ++k) {
#pragma GCC unroll 8
    for (int i = 0; i < kVectors; ++i) _mm256_store_si256(reinterpret_cast<__m256i*>(s.planes[k]) + i, zero);
  }
  std::int32_t result = -1;
  std::int32_t j = 0;
  for (; j < s.scans; ++j) {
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
    for (int i = 0; i < kVectors; ++i) {
      rotated_up[i] = _mm256_permute4x64_epi64(f[i], 0x93);    // word 3, 0, 1, 2
      rotated_down[i] = _mm256_permute4x64_epi64(f[i], 0x39);  // word 1, 2, 3, 0
    }
    __m256i* plane = reinterpret_cast<__m256i*>(s.planes[__builtin_ctz(static_cast<unsigned>(j + 1))]);
    __m256i any = zero;
#pragma GCC unroll 8
    for (int i = 0; i < kVectors; ++i) {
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
      _mm256_store_si256(plane + i, _mm256_xor_si256(_mm256_load_si256(plane + i), u[i]));
      u[i] = _mm256_andnot_si256(reached, u[i]);
      f[i] = reached;
      any = _mm256_or_si256(any, reached);
    }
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

// The bits of `word` (broadcast to every lane) as 32 bytes, 0xFF for a set
// bit: bits 0..31 with `order` BitsLow(), bits 32..63 with BitsHigh().
__attribute__((target("avx2"))) inline __m256i ExpandBits(__m256i word, __m256i order) {
  const __m256i select = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  return _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(word, order), select), select);
}
__attribute__((target("avx2"))) inline __m256i BitsLow() {
  return _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202, 0x0303030303030303);
}
__attribute__((target("avx2"))) inline __m256i BitsHigh() {
  return _mm256_setr_epi64x(0x0404040404040404, 0x0505050505050505, 0x0606060606060606, 0x0707070707070707);
}

// Bytes [at, at + 32) of the grid: those of the marked copy XOR `flip`.
__attribute__((target("avx2"))) inline void XorBytes(const BitWaveDistances& d, std::size_t at, __m256i flip) {
  if (at + 32 <= d.size) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d.cells + at),
                        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d.marked + at)), flip));
    return;
  }
  alignas(32) std::uint8_t bytes[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), flip);
  std::size_t i = 0;
  for (; at + i + 8 <= d.size; i += 8) {
    std::uint64_t word, mask;
    std::memcpy(&word, d.marked + at + i, 8);
    std::memcpy(&mask, bytes + i, 8);
    word ^= mask;
    std::memcpy(d.cells + at + i, &word, 8);
  }
  for (; at + i < d.size; ++i) d.cells[at + i] = d.marked[at + i] ^ bytes[i];
}

// The distances with kUsed planes: no distance reaches 1 << kUsed.
template <int kUsed>
__attribute__((target("avx2"))) void WriteDistancesWith(const BitWaveDistances& in) {
  // Local copies: the grid's byte stores could alias the caller's pointers,
  // which would then be read again for every word.
  const BitWaveDistances d = in;
  const std::uint64_t* planes[kUsed];
  for (int k = 0; k < kUsed; ++k) planes[k] = in.planes[k];
  const __m256i open_code = _mm256_set1_epi8(static_cast<char>(0xFE));
  const __m256i low = BitsLow(), high = BitsHigh();
  for (std::int32_t w = d.lo; w <= d.hi; ++w) {
    const std::uint64_t reached = d.open[w] & ~d.unreached[w];
    const std::size_t at = static_cast<std::size_t>(w) * 64;
    if (reached == 0) {
      if (d.marked == d.cells) continue;
      XorBytes(d, at, _mm256_setzero_si256());
      XorBytes(d, at + 32, _mm256_setzero_si256());
      continue;
    }
    __m256i value_low = _mm256_setzero_si256(), value_high = _mm256_setzero_si256();
    // Gray to binary: each bit is the XOR of the bits above it.
    std::uint64_t binary = 0;
#pragma GCC unroll 8
    for (int k = kUsed - 1; k >= 0; --k) {
      binary ^= planes[k][w];
      const __m256i word = _mm256_set1_epi64x(static_cast<long long>(binary));
      const __m256i bit = _mm256_set1_epi8(static_cast<char>(1 << k));
      value_low = _mm256_or_si256(value_low, _mm256_and_si256(ExpandBits(word, low), bit));
      value_high = _mm256_or_si256(value_high, _mm256_and_si256(ExpandBits(word, high), bit));
    }
    // The grid holds 254 at the reached cells: XOR in distance ^ 254 there.
    const __m256i cells = _mm256_set1_epi64x(static_cast<long long>(reached));
    XorBytes(d, at, _mm256_and_si256(_mm256_xor_si256(value_low, open_code), ExpandBits(cells, low)));
    XorBytes(d, at + 32, _mm256_and_si256(_mm256_xor_si256(value_high, open_code), ExpandBits(cells, high)));
  }
}

template <bool kAligned>
__attribute__((target("avx2"))) std::int32_t SmallWaveOf(const SmallBitWave& wave) {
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

__attribute__((target("avx2"))) void WriteDistancesAvx2(const BitWaveDistances& d) {
  // Planes above the largest distance are empty: skip them.
  switch (std::bit_width(static_cast<unsigned>(d.max_distance))) {
    case 0:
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

__attribute__((target("avx2"))) std::int32_t SmallBitWaveAvx2(const SmallBitWave& wave) {
  switch (wave.stride) {
    // Columns of whole lanes take the lane form.
    case 8:
    case 16:
    case 32: return SmallLaneWaveAvx2(wave);
    default: return 64 % wave.stride == 0 ? SmallWaveOf<true>(wave) : SmallWaveOf<false>(wave);
  }
}

__attribute__((target("avx2"))) BitWaveStepResult BitWaveStepAvx2(const BitWaveStep& s) {
  // A shift by 64 leaves zero, so a stride of 64 (whole words) needs no case
  // of its own.
  const std::int32_t q = s.stride / 64;
  const __m128i r = _mm_cvtsi32_si128(s.stride % 64);
  const __m128i r_carry = _mm_cvtsi32_si128(64 - s.stride % 64);
  const std::uint64_t* f = s.f;
  __m256i any = _mm256_setzero_si256();
  __m256i at_edge = _mm256_setzero_si256();
  for (std::int32_t w = s.lo; w <= s.hi; w += 4) {
    const __m256i mid = Load(f + w);
    const __m256i from_left =
        _mm256_or_si256(_mm256_sll_epi64(Load(f + w - q), r), _mm256_srl_epi64(Load(f + w - q - 1), r_carry));
    const __m256i from_right =
        _mm256_or_si256(_mm256_srl_epi64(Load(f + w + q), r), _mm256_sll_epi64(Load(f + w + q + 1), r_carry));
    const __m256i from_above = _mm256_or_si256(_mm256_slli_epi64(mid, 1), _mm256_srli_epi64(Load(f + w - 1), 63));
    const __m256i from_below = _mm256_or_si256(_mm256_srli_epi64(mid, 1), _mm256_slli_epi64(Load(f + w + 1), 63));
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
