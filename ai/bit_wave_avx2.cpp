// The bit wave's step with 256-bit registers. Compiled without -mavx2: only
// this function carries the target attribute, so nothing else of the program
// can pick up AVX2 instructions, and it runs only after the CPU check.
#include <immintrin.h>

#include "ai/bit_wave_kernel.h"

namespace vorlent {

__attribute__((target("avx2"))) std::uint64_t BitWaveStepAvx2(std::uint64_t* next, const std::uint64_t* f,
                                                              std::uint64_t* unreached, std::uint64_t* plane,
                                                              std::int32_t lo, std::int32_t hi,
                                                              std::int32_t lane_bits) {
  // A shift by 64 leaves zero, so one body serves one column per word
  // (lane_bits 64: the neighbour columns are the neighbour words) as well as
  // several: the lane that leaves a word enters the next one.
  const __m128i lane = _mm_cvtsi32_si128(lane_bits);
  const __m128i carry = _mm_cvtsi32_si128(64 - lane_bits);
  __m256i any = _mm256_setzero_si256();
  for (std::int32_t w = lo; w <= hi; w += 4) {
    const __m256i mid = _mm256_load_si256(reinterpret_cast<const __m256i*>(f + w));
    const __m256i below = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + w - 1));
    const __m256i above = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + w + 1));
    const __m256i from_left = _mm256_or_si256(_mm256_sll_epi64(mid, lane), _mm256_srl_epi64(below, carry));
    const __m256i from_right = _mm256_or_si256(_mm256_srl_epi64(mid, lane), _mm256_sll_epi64(above, carry));
    const __m256i vertical = _mm256_or_si256(_mm256_slli_epi64(mid, 1), _mm256_srli_epi64(mid, 1));
    const __m256i open = _mm256_load_si256(reinterpret_cast<const __m256i*>(unreached + w));
    const __m256i reached = _mm256_and_si256(_mm256_or_si256(_mm256_or_si256(from_left, from_right), vertical), open);
    __m256i* p = reinterpret_cast<__m256i*>(plane + w);
    _mm256_store_si256(p, _mm256_xor_si256(_mm256_load_si256(p), open));
    _mm256_store_si256(reinterpret_cast<__m256i*>(unreached + w), _mm256_andnot_si256(reached, open));
    _mm256_store_si256(reinterpret_cast<__m256i*>(next + w), reached);
    any = _mm256_or_si256(any, reached);
  }
  const __m128i half = _mm_or_si128(_mm256_castsi256_si128(any), _mm256_extracti128_si256(any, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) | static_cast<std::uint64_t>(_mm_extract_epi64(half, 1));
}

}  // namespace vorlent
