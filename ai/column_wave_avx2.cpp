// The column wave's loops with 256-bit registers, four columns to a
// register. Compiled without -mavx2: only these functions carry the target
// attribute, and they run only after the CPU check.
#include <immintrin.h>

#include <bit>
#include <cstring>

#include "ai/column_wave_kernel.h"
#include "ai/wave_rules.h"

namespace vorlent {

namespace {

__attribute__((target("avx2"))) inline __m256i LoadAligned(const std::uint64_t* p) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void StoreAligned(std::uint64_t* p, __m256i v) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

// Bytes 0..31 (kHigh false) or 32..63 of a column: 0xFF where the
// column's bit of that row is set. `word` holds the column's word in every
// lane.
template <bool kHigh>
__attribute__((target("avx2"))) inline __m256i RowBytes(__m256i word) {
  // Byte i of the result takes byte i / 8 of the word (of 0..3 or 4..7).
  const __m256i order =
      kHigh ? _mm256_setr_epi64x(0x0404040404040404, 0x0505050505050505, 0x0606060606060606, 0x0707070707070707)
            : _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202, 0x0303030303030303);
  const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  return _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(word, order), bit), bit);
}

// Writes `count` (1..32) bytes from `at`: those of `marked` XOR `flip`.
__attribute__((target("avx2"))) inline void XorInto(const ColumnWaveDistances& d, std::size_t at, std::size_t count,
                                                    __m256i flip) {
  if (at + 32 <= d.size) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d.marked + at));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d.cells + at), _mm256_xor_si256(bytes, flip));
    return;
  }
  // The grid's end: only the column's own bytes.
  alignas(32) std::uint8_t bytes[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), flip);
  for (std::size_t i = 0; i < count; ++i) d.cells[at + i] = d.marked[at + i] ^ bytes[i];
}

// The distances with kUsed planes: no distance reaches 1 << kUsed.
template <int kUsed>
__attribute__((target("avx2"))) void WriteWith(const ColumnWaveDistances& in) {
  // Local copies: the grid's byte stores could alias the caller's pointers,
  // which would then be read again for every column.
  const ColumnWaveDistances d = in;
  const std::uint64_t* planes[kUsed];
  for (int k = 0; k < kUsed; ++k) planes[k] = in.planes[k];
  const __m256i open_code = _mm256_set1_epi8(static_cast<char>(0xFE));
  const auto stride = static_cast<std::size_t>(d.height) + 1;
  const std::size_t low_count = d.height < 32 ? static_cast<std::size_t>(d.height) : 32;
  for (std::int32_t w = d.lo; w <= d.hi; ++w) {
    const std::uint64_t reached = d.open[w] & ~d.unreached[w];
    if (reached == 0) continue;
    // Each byte's distance built from the top plane down: doubled, plus one
    // where the plane's bit is set (the mask is -1 there). Gray to binary:
    // each bit is the XOR of the bits above it.
    __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
    std::uint64_t binary = 0;
#pragma GCC unroll 8
    for (int k = kUsed - 1; k >= 0; --k) {
      binary ^= planes[k][w];
      const __m256i word = _mm256_set1_epi64x(static_cast<long long>(binary));
      low = _mm256_sub_epi8(_mm256_add_epi8(low, low), RowBytes<false>(word));
      high = _mm256_sub_epi8(_mm256_add_epi8(high, high), RowBytes<true>(word));
    }
    // Reached cells get their distance: 254 XOR (distance XOR 254).
    const __m256i cells = _mm256_set1_epi64x(static_cast<long long>(reached));
    const std::size_t at = static_cast<std::size_t>(w) * stride + 1;
    XorInto(d, at, low_count, _mm256_and_si256(_mm256_xor_si256(low, open_code), RowBytes<false>(cells)));
    if (d.height > 32) {
      XorInto(d, at + 32, static_cast<std::size_t>(d.height) - 32,
              _mm256_and_si256(_mm256_xor_si256(high, open_code), RowBytes<true>(cells)));
    }
  }
}

}  // namespace

__attribute__((target("avx2"))) std::uint64_t ColumnWaveStepAvx2(const ColumnWaveStep& s) {
  // The columns beside are loads one word off. They span two stores of the
  // scan before, yet measured faster than shuffling them out of registers.
  const std::uint64_t* __restrict f = s.f;
  std::uint64_t* __restrict next = s.next;
  std::uint64_t* __restrict unreached = s.unreached;
  std::uint64_t* __restrict plane = s.plane;
  const std::int32_t hi = s.hi;
  __m256i any = _mm256_setzero_si256();
  for (std::int32_t w = s.lo; w <= hi; w += 4) {
    const __m256i mid = LoadAligned(f + w);
    const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + w - 1));
    const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + w + 1));
    const __m256i spread = _mm256_or_si256(_mm256_or_si256(left, right),
                                           _mm256_or_si256(_mm256_slli_epi64(mid, 1), _mm256_srli_epi64(mid, 1)));
    const __m256i open = LoadAligned(unreached + w);
    const __m256i reached = _mm256_and_si256(spread, open);
    StoreAligned(plane + w, _mm256_xor_si256(LoadAligned(plane + w), open));
    StoreAligned(unreached + w, _mm256_andnot_si256(reached, open));
    StoreAligned(next + w, reached);
    any = _mm256_or_si256(any, reached);
  }
  const __m128i half = _mm_or_si128(_mm256_castsi256_si128(any), _mm256_extracti128_si256(any, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) | static_cast<std::uint64_t>(_mm_extract_epi64(half, 1));
}

__attribute__((target("avx2"))) void EnterColumnsAvx2(const ColumnWaveEntry& e) {
  const __m256i columns = _mm256_add_epi64(_mm256_set1_epi64x(e.at), _mm256_setr_epi64x(0, 1, 2, 3));
  __m256i marked = _mm256_setzero_si256();
  for (int k = 0; k < 2; ++k) {
    const __m256i here = _mm256_cmpeq_epi64(columns, _mm256_set1_epi64x(e.marked_col[k]));
    marked =
        _mm256_or_si256(marked, _mm256_and_si256(here, _mm256_set1_epi64x(static_cast<long long>(e.marked_bit[k]))));
  }
  const __m256i u = _mm256_andnot_si256(marked, LoadAligned(e.open + e.at));
  const __m256i zero = _mm256_setzero_si256();
  StoreAligned(e.unreached + e.at, u);
  StoreAligned(e.f + e.at, zero);
  StoreAligned(e.n + e.at, zero);
  for (int k = 0; k < 8; ++k) StoreAligned(e.planes[k] + e.at, (e.gray >> k & 1) != 0 ? u : zero);
  if (e.zero_before) {
    StoreAligned(e.f + e.at - 4, zero);
    StoreAligned(e.n + e.at - 4, zero);
  }
  if (e.zero_after) {
    StoreAligned(e.f + e.at + 4, zero);
    StoreAligned(e.n + e.at + 4, zero);
  }
}

__attribute__((target("avx2"))) void WriteColumnDistancesAvx2(const ColumnWaveDistances& d) {
  WithPlanesUsed(d.max_distance, [&]<int kUsed>() { WriteWith<kUsed>(d); });
}

}  // namespace vorlent
