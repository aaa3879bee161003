// What the AVX2 kernels share whatever their instruction set (simd_sets.h):
// loads and stores, the word type of the lane layout, the chessboard's
// colours. Only for code that runs after the CPU check; every function
// carries the AVX2 target itself, so that a kernel of AVX2 with GFNI inlines
// it as well.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "ai/bit_wave.h"

#define VORLENT_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace vorlent::simd {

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

// A colour of the chessboard: its even and its odd columns.
struct Colour {
  __m128i even;
  __m128i odd;
};
// The chessboard's planes per colour.
inline constexpr int kBoardPlanes = kChessboardPlanes;

// The bytes from `at` to the grid's end, fewer than 32.
__attribute__((target("avx2"))) void XorTail(const GridBytes& grid, std::size_t at, __m256i flip);

}  // namespace vorlent::simd
