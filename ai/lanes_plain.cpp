// The bit wave in plain 64-bit words, no wider instructions, for maps whose
// columns are 16 or 32 bits (15 or 31 rows): the lane layout with column c
// (from 1 on: column 0 is never open) in word (c - 1) % kWords at lane
// (c - 1) / kWords. Lanes past the last column are never open, like row 0.
#include <algorithm>
#include <cstring>

#include "ai/bit_wave.h"
#include "ai/route_trace.h"

#define VORLENT_WAVE_SET plain
#define VORLENT_WAVE_INLINE __attribute__((always_inline)) inline
#include "ai/register_wave.h"

namespace vorlent {

namespace {

using Word = std::uint64_t;

// Swaps the bits of `a` that `keep` leaves out with those of `b` `shift`
// bits lower.
VORLENT_WAVE_INLINE void DeltaSwap(Word& a, Word& b, int shift, Word keep) {
  const Word t = ((a >> shift) ^ b) & keep;
  b ^= t;
  a ^= t << shift;
}

// Turns eight bit planes into bytes: on entry bit i of v[k] is bit k of the
// byte for cell i, on return that byte is byte i % 8 of v[i / 8]. Three
// rounds swap bits within each byte across the words (eight 8 x 8 bit
// transposes at once), three more swap the bytes across the words.
VORLENT_WAVE_INLINE void PlanesToBytes(Word (&v)[kPlanes]) {
  DeltaSwap(v[0], v[1], 1, 0x5555555555555555ull);
  DeltaSwap(v[2], v[3], 1, 0x5555555555555555ull);
  DeltaSwap(v[4], v[5], 1, 0x5555555555555555ull);
  DeltaSwap(v[6], v[7], 1, 0x5555555555555555ull);
  DeltaSwap(v[0], v[2], 2, 0x3333333333333333ull);
  DeltaSwap(v[1], v[3], 2, 0x3333333333333333ull);
  DeltaSwap(v[4], v[6], 2, 0x3333333333333333ull);
  DeltaSwap(v[5], v[7], 2, 0x3333333333333333ull);
  DeltaSwap(v[0], v[4], 4, 0x0F0F0F0F0F0F0F0Full);
  DeltaSwap(v[1], v[5], 4, 0x0F0F0F0F0F0F0F0Full);
  DeltaSwap(v[2], v[6], 4, 0x0F0F0F0F0F0F0F0Full);
  DeltaSwap(v[3], v[7], 4, 0x0F0F0F0F0F0F0F0Full);
  DeltaSwap(v[0], v[1], 8, 0x00FF00FF00FF00FFull);
  DeltaSwap(v[2], v[3], 8, 0x00FF00FF00FF00FFull);
  DeltaSwap(v[4], v[5], 8, 0x00FF00FF00FF00FFull);
  DeltaSwap(v[6], v[7], 8, 0x00FF00FF00FF00FFull);
  DeltaSwap(v[0], v[2], 16, 0x0000FFFF0000FFFFull);
  DeltaSwap(v[1], v[3], 16, 0x0000FFFF0000FFFFull);
  DeltaSwap(v[4], v[6], 16, 0x0000FFFF0000FFFFull);
  DeltaSwap(v[5], v[7], 16, 0x0000FFFF0000FFFFull);
  DeltaSwap(v[0], v[4], 32, 0x00000000FFFFFFFFull);
  DeltaSwap(v[1], v[5], 32, 0x00000000FFFFFFFFull);
  DeltaSwap(v[2], v[6], 32, 0x00000000FFFFFFFFull);
  DeltaSwap(v[3], v[7], 32, 0x00000000FFFFFFFFull);
}

VORLENT_WAVE_INLINE void XorWord(std::uint8_t* at, Word flip) {
  Word cells;
  std::memcpy(&cells, at, 8);
  cells ^= flip;
  std::memcpy(at, &cells, 8);
}

template <int kStride, int kCount>
struct PlainLanes {
  static constexpr int kWords = kCount;
  static constexpr bool kPlanesInRegisters = false;  // f and u take the registers
  static constexpr int kLanes = 64 / kStride;
  static constexpr Word kLane = (Word{1} << kStride) - 1;
  using V = Word;

  const WaveTrace& in;
  explicit PlainLanes(const WaveTrace& wave) : in(wave) {}

  static V Zero() { return 0; }
  static V Or(V a, V b) { return a | b; }
  static V And(V a, V b) { return a & b; }
  static V AndNot(V a, V b) { return a & ~b; }
  static V Xor(V a, V b) { return a ^ b; }
  static bool Any(V a) { return a != 0; }
  static V UpDown(V x) { return (x << 1) | (x >> 1); }
  static V LaneUp(V x) { return x << kStride; }
  static V LaneDown(V x) { return x >> kStride; }

  // Without a branch, so that the words stay in registers.
  VORLENT_WAVE_INLINE void FromBits(const Word* bits, V (&out)[kWords]) const {
    const std::int32_t columns = in.masks->columns, last = in.masks->words - 1;
    V lanes[kWords] = {};
#pragma GCC unroll 64
    for (int i = 0; i < kLanes * kWords; ++i) {
      const int c = i + 1;
      const Word keep = c < columns ? kLane : 0;
      lanes[i % kWords] |= (bits[std::min(c / kLanes, last)] >> (c % kLanes * kStride) & keep)
                           << (i / kWords * kStride);
    }
    for (int w = 0; w < kWords; ++w) out[w] = lanes[w];
  }

  // The first scan's cells, the target's alone, without an indexed store,
  // so that the words stay in registers.
  VORLENT_WAVE_INLINE void Start(V (&out)[kWords]) const {
    const int i = in.target_col - 1;
    const Word cell = Word{1} << (i / kWords * kStride + in.target_row);
#pragma GCC unroll 8
    for (int w = 0; w < kWords; ++w) out[w] = w == i % kWords ? cell : 0;
  }

  VORLENT_WAVE_INLINE void ToBits(const V (&lanes)[kWords], Word* bits) const {
    const std::int32_t columns = in.masks->columns;
    for (std::int32_t w = 0; w < in.masks->words; ++w) bits[w] = 0;
    for (int i = 0; i < kLanes * kWords && i + 1 < columns; ++i) {
      const int c = i + 1;
      bits[c / kLanes] |= (lanes[i % kWords] >> (i / kWords * kStride) & kLane) << (c % kLanes * kStride);
    }
  }

  // The grid holds the marked copy, 254 at the reached cells; each gets its
  // distance XOR 254 XORed in, a lane's bytes being its column's.
  VORLENT_WAVE_INLINE void Write(const V (&planes)[kPlanes][kWords], const V (&reached)[kWords], int used) const {
    // The planes used as a constant: the others' bits fold away. The writer
    // takes the trace, not `this`: with the layout's address taken, the wave
    // that holds it would keep its words in memory, not registers.
    const WaveTrace& wave = in;
    WithCount<1, kPlanes>(used, [&]<int kUsed>() { return WriteWith<kUsed>(wave, planes, reached), 0; });
  }

  template <int kUsed>
  VORLENT_WAVE_INLINE static void WriteWith(const WaveTrace& in, const V (&planes)[kPlanes][kWords],
                                            const V (&reached)[kWords]) {
    const GridBytes& grid = in.grid;
    std::memcpy(grid.cells, grid.marked, grid.size);
    const std::int32_t columns = in.masks->columns;
    for (int w = 0; w < kWords; ++w) {
      if (reached[w] == 0) continue;
      // Gray to binary: bit k of a distance is the XOR of its Gray bits k
      // and up; then XOR 254, for the reached cells alone.
      Word bits = 0, bytes[kPlanes];
#pragma GCC unroll 8
      for (int k = kPlanes - 1; k >= 0; --k) {
        if (k < kUsed) bits ^= planes[k][w];
        bytes[k] = ((kGridOpen >> k & 1) != 0 ? ~bits : bits) & reached[w];
      }
      PlanesToBytes(bytes);
      // Word w holds the columns w + 1, w + 1 + kWords, ... below `columns`.
      const std::int32_t lanes = (columns - 2 - w) / kWords + 1;
      // Unrolled, so that the bytes stay in registers: a wide load of words
      // just stored waits for the stores.
      std::uint8_t* at = grid.cells + static_cast<std::size_t>(w + 1) * kStride;
#pragma GCC unroll 4
      for (int lane = 0; lane < kLanes; ++lane) {
        if (lane >= lanes) break;
#pragma GCC unroll 4
        for (int g = 0; g < kStride / 8; ++g) {
          XorWord(at + static_cast<std::size_t>(lane) * kWords * kStride + 8 * g, bytes[lane * kStride / 8 + g]);
        }
      }
    }
  }
};

// Not vectorised: GCC carries pairs of words through the scans in SSE
// registers, which costs more than it saves. Clang has no such attribute.
#if defined(__clang__)
#define VORLENT_NOT_VECTORISED
#else
#define VORLENT_NOT_VECTORISED __attribute__((optimize("no-tree-slp-vectorize")))
#endif
template <int kStride, int kWords, bool kEnding>
VORLENT_NOT_VECTORISED WaveEnd Run(const WaveTrace& wave) {
  using Wave = plain::Lanes<PlainLanes<kStride, kWords>, kEnding>;
  typename Wave::Planes planes;
  Wave lanes(wave, planes);
  return plain::RunWave(lanes, kMaxScans);
}

}  // namespace

WaveEnd LaneWavePlain(const WaveTrace& wave) {
  const std::int32_t stride = wave.masks->stride;
  const std::int32_t words = (wave.masks->columns - 1 + 64 / stride - 1) / (64 / stride);
  // 256 to 512 grid cells: four to eight words.
  return WithCount<4, 8>(words, [&]<int kWords>() {
    if (stride == 16) return wave.ending_open ? Run<16, kWords, true>(wave) : Run<16, kWords, false>(wave);
    return wave.ending_open ? Run<32, kWords, true>(wave) : Run<32, kWords, false>(wave);
  });
}

}  // namespace vorlent
