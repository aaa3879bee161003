// The lane kernels' body, compiled once per instruction set by
// lanes_avx2.cpp (simd_sets.h).
#include <bit>
#include <cstring>

#include "ai/route_trace.h"

namespace vorlent::VORLENT_SET {

using namespace ::vorlent::simd;

namespace {

// Planes and reached cells of the lane layout in the bit order, for
// WriteBitOrder.
template <typename T>
VORLENT_SIMD void WriteThroughBits(const T& t, const typename T::V (&planes)[kPlanes][T::kWords],
                                   const typename T::V (&reached)[T::kWords], int used) {
  alignas(32) std::uint64_t bits[kPlanes][kRegisterBitWords];
  alignas(32) std::uint64_t reached_bits[kRegisterBitWords];
  for (int k = 0; k < used; ++k) t.ToBits(planes[k], bits[k]);
  t.ToBits(reached, reached_bits);
  WriteBitOrder(t.in.grid, bits, reached_bits, t.in.masks->words, used);
}

// The even lanes of a register pair of bit-order words go to `even`, the odd
// ones to `odd`.
template <int kLaneBytes>
VORLENT_SIMD void Split(__m256i a, __m256i b, __m256i& even, __m256i& odd) {
  // Within each 128-bit half: even lanes to the low 8 bytes, odd to the high.
  __m256i order;
  if constexpr (kLaneBytes == 1) {
    order = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5,
                             7, 9, 11, 13, 15);
  } else if constexpr (kLaneBytes == 2) {
    order = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15, 0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7,
                             10, 11, 14, 15);
  } else {
    order = _mm256_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15, 0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7,
                             12, 13, 14, 15);
  }
  // Quadwords 0, 2, 1, 3: the register's even lanes low, its odd lanes high.
  const __m256i ta = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(a, order), 0xD8);
  const __m256i tb = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(b, order), 0xD8);
  even = _mm256_permute2x128_si256(ta, tb, 0x20);
  odd = _mm256_permute2x128_si256(ta, tb, 0x31);
}

// The inverse of Split.
template <int kLaneBytes>
VORLENT_SIMD void Merge(__m256i even, __m256i odd, __m256i& a, __m256i& b) {
  __m256i low, high;
  if constexpr (kLaneBytes == 1) {
    low = _mm256_unpacklo_epi8(even, odd);
    high = _mm256_unpackhi_epi8(even, odd);
  } else if constexpr (kLaneBytes == 2) {
    low = _mm256_unpacklo_epi16(even, odd);
    high = _mm256_unpackhi_epi16(even, odd);
  } else {
    low = _mm256_unpacklo_epi32(even, odd);
    high = _mm256_unpackhi_epi32(even, odd);
  }
  a = _mm256_permute2x128_si256(low, high, 0x20);
  b = _mm256_permute2x128_si256(low, high, 0x31);
}

// Columns in lanes of kLaneBytes, the map's bit-order words in kPacked
// registers, as one word of kPairs registers of even columns and kPairs of
// odd ones. kWithinHalves: every column lies in the low halves of one
// register pair, so a lane shift stays within the halves; otherwise lanes
// run across whole registers and a lane shift crosses their halves.
template <int kLaneBytes, int kPacked, bool kWithinHalves>
struct LaneWords : RegOps<2 * ((kPacked + 1) / 2)> {
  static constexpr int kPairs = (kPacked + 1) / 2;
  static constexpr int kWords = 1;
  static constexpr bool kPlanesInRegisters = true;
  using V = Regs<2 * kPairs>;  // even columns in r[0, kPairs), odd ones after

  const WaveTrace& in;
  VORLENT_SIMD explicit LaneWords(const WaveTrace& wave) : in(wave) {}

  // x + x is x << 1 off the shift unit.
  VORLENT_SIMD static __m256i UpDown(__m256i x) {
    return _mm256_or_si256(_mm256_add_epi64(x, x), _mm256_srli_epi64(x, 1));
  }
  // Lane q of register i of x (kPairs registers) moved to lane q + 1, across
  // the registers; zero comes in.
  VORLENT_SIMD static __m256i LaneUp(const __m256i* x, int i) {
    if constexpr (kWithinHalves) return _mm256_slli_si256(x[i], kLaneBytes);
    // [the previous register's high half, this one's low half]; an insert is
    // the cheapest move across the halves.
    const __m256i before = i > 0 ? _mm256_permute2x128_si256(x[i], x[i - 1], 0x03)
                                 : _mm256_inserti128_si256(_mm256_setzero_si256(), _mm256_castsi256_si128(x[i]), 1);
    return _mm256_alignr_epi8(x[i], before, 16 - kLaneBytes);
  }
  VORLENT_SIMD static __m256i LaneDown(const __m256i* x, int i) {
    if constexpr (kWithinHalves) return _mm256_srli_si256(x[i], kLaneBytes);
    const __m256i after =
        i + 1 < kPairs ? _mm256_permute2x128_si256(x[i], x[i + 1], 0x21) : _mm256_permute2x128_si256(x[i], x[i], 0x81);
    return _mm256_alignr_epi8(after, x[i], kLaneBytes);
  }
  // An even column's left neighbour is the odd column a lane lower, its
  // right one the odd column of its lane; the odd columns the other way.
  VORLENT_SIMD V Reach(const V& x, const V& open) const {
    const __m256i* even = x.r;
    const __m256i* odd = x.r + kPairs;
    V v;
#pragma GCC unroll 4
    for (int i = 0; i < kPairs; ++i) {
      v.r[i] = _mm256_and_si256(_mm256_or_si256(_mm256_or_si256(odd[i], LaneUp(odd, i)), UpDown(even[i])), open.r[i]);
      v.r[kPairs + i] = _mm256_and_si256(_mm256_or_si256(_mm256_or_si256(even[i], LaneDown(even, i)), UpDown(odd[i])),
                                         open.r[kPairs + i]);
    }
    return v;
  }

  VORLENT_SIMD void FromBits(const std::uint64_t* bits, V (&out)[1]) const {
#pragma GCC unroll 4
    for (int i = 0; i < kPairs; ++i) {
      const __m256i b = 2 * i + 1 < kPacked ? Load(bits + 8 * i + 4) : _mm256_setzero_si256();
      Split<kLaneBytes>(Load(bits + 8 * i), b, out[0].r[i], out[0].r[kPairs + i]);
    }
  }
  VORLENT_SIMD void ToBits(const V (&lanes)[1], std::uint64_t* bits) const {
#pragma GCC unroll 4
    for (int i = 0; i < kPairs; ++i) {
      __m256i a, b;
      Merge<kLaneBytes>(lanes[0].r[i], lanes[0].r[kPairs + i], a, b);
      Store(bits + 8 * i, a);
      if (2 * i + 1 < kPacked) Store(bits + 8 * i + 4, b);
    }
  }

  // For 16- and 32-bit columns the grid's bytes straight from the lanes
  // (WriteLanes); 8-bit columns go through the bit order.
  VORLENT_SIMD void Write(const V (&planes)[kPlanes][1], const V (&reached)[1], int used) const {
    if constexpr (kLaneBytes == 1) {
      WriteThroughBits(*this, planes, reached, used);
    } else {
      VORLENT_SET::WriteLanes<kLaneBytes, kPairs>(in.grid, planes, reached[0], used);
    }
  }
};

// The bit order in kVectors registers. Its heights never divide 64 (those
// run the lanes), so a step up or down carries across the words.
template <int kVectors>
struct BitOrderWords : RegOps<kVectors> {
  static constexpr int kWords = 1;
  // f, u and the shift counts take the registers; planes held there too
  // push Reach's copies of f into spills on the scan's path.
  static constexpr bool kPlanesInRegisters = false;
  // A scan's path is long here (the words beside come across the
  // registers): the few scans a wave would run past its last cost more
  // than asking after each.
  static constexpr bool kEmptyEveryScan = true;
  using V = Regs<kVectors>;

  const WaveTrace& in;
  __m128i r, r_carry;  // the stride and 64 less it, as shift counts
  VORLENT_SIMD explicit BitOrderWords(const WaveTrace& wave)
      : in(wave), r(_mm_cvtsi32_si128(wave.masks->stride)), r_carry(_mm_cvtsi32_si128(64 - wave.masks->stride)) {}

  // The word before (after) each word, across the registers.
  VORLENT_SIMD static __m256i Before(const V& x, int i) {
    const __m256i up = _mm256_permute4x64_epi64(x.r[i], 0x93);  // word 3, 0, 1, 2
    const __m256i prior = i > 0 ? _mm256_permute4x64_epi64(x.r[i - 1], 0x93) : _mm256_setzero_si256();
    return _mm256_blend_epi32(up, prior, 0x03);
  }
  VORLENT_SIMD static __m256i After(const V& x, int i) {
    const __m256i down = _mm256_permute4x64_epi64(x.r[i], 0x39);  // word 1, 2, 3, 0
    const __m256i later = i + 1 < kVectors ? _mm256_permute4x64_epi64(x.r[i + 1], 0x39) : _mm256_setzero_si256();
    return _mm256_blend_epi32(down, later, 0xC0);
  }
  // The cells beside, above and below `x` within `open`, one register at a
  // time, the shifted copies of a register joined as soon as they are made.
  VORLENT_SIMD V Reach(const V& x, const V& open) const {
    V v;
#pragma GCC unroll 8
    for (int i = 0; i < kVectors; ++i) {
      const __m256i before = Before(x, i);
      const __m256i after = After(x, i);
      const __m256i beside =
          _mm256_or_si256(_mm256_or_si256(_mm256_sll_epi64(x.r[i], r), _mm256_srl_epi64(before, r_carry)),
                          _mm256_or_si256(_mm256_srl_epi64(x.r[i], r), _mm256_sll_epi64(after, r_carry)));
      const __m256i up_down =
          _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi64(x.r[i], 1), _mm256_srli_epi64(x.r[i], 1)),
                          _mm256_or_si256(_mm256_srli_epi64(before, 63), _mm256_slli_epi64(after, 63)));
      v.r[i] = _mm256_and_si256(_mm256_or_si256(beside, up_down), open.r[i]);
    }
    return v;
  }

  VORLENT_SIMD void FromBits(const std::uint64_t* bits, V (&out)[1]) const {
#pragma GCC unroll 8
    for (int i = 0; i < kVectors; ++i) out[0].r[i] = Load(bits + 4 * i);
  }
  VORLENT_SIMD void ToBits(const V (&words)[1], std::uint64_t* bits) const {
#pragma GCC unroll 8
    for (int i = 0; i < kVectors; ++i) Store(bits + 4 * i, words[0].r[i]);
  }
  VORLENT_SIMD void Write(const V (&planes)[kPlanes][1], const V (&reached)[1], int used) const {
    WriteThroughBits(*this, planes, reached, used);
  }
};

template <typename Words, bool kEnding>
__attribute__((target(VORLENT_SET_TARGET), aligned(64))) WaveEnd Run(const WaveTrace& wave) {
  typename Lanes<Words, kEnding>::Planes planes;
  Lanes<Words, kEnding> lanes(wave, planes);
  return RunWave(lanes, kMaxScans);
}

template <typename Words>
__attribute__((target(VORLENT_SET_TARGET))) WaveEnd RunEnding(const WaveTrace& wave) {
  return wave.ending_open ? Run<Words, true>(wave) : Run<Words, false>(wave);
}

template <int kLaneBytes>
__attribute__((target(VORLENT_SET_TARGET))) WaveEnd RunLanes(const WaveTrace& wave) {
  // The low halves of a register pair hold 16 / kLaneBytes columns each.
  // Columns of 16 bits that fit there, and in two registers, run the
  // chessboard; wider maps take whole registers.
  constexpr int kMinPacked = kLaneBytes == 2 ? 3 : 2;
  if constexpr (kLaneBytes != 2) {
    if (wave.masks->columns <= 32 / kLaneBytes) return RunEnding<LaneWords<kLaneBytes, 1, true>>(wave);
  }
  return WithCount<kMinPacked, 6>(
      wave.masks->words / 4, [&]<int kPacked>() { return RunEnding<LaneWords<kLaneBytes, kPacked, false>>(wave); });
}

__attribute__((target(VORLENT_SET_TARGET))) WaveEnd RunBitOrder(const WaveTrace& wave) {
  return WithCount<1, 6>(wave.masks->words / 4,
                         [&]<int kVectors>() { return RunEnding<BitOrderWords<kVectors>>(wave); });
}

}  // namespace

__attribute__((target(VORLENT_SET_TARGET))) WaveEnd LaneWave(const WaveTrace& wave) {
  switch (wave.masks->stride) {
    case 8: return RunLanes<1>(wave);
    case 16: return RunLanes<2>(wave);
    default: return RunLanes<4>(wave);
  }
}

__attribute__((target(VORLENT_SET_TARGET))) WaveEnd BitOrderWave(const WaveTrace& wave) { return RunBitOrder(wave); }

}  // namespace vorlent::VORLENT_SET
