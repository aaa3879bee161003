// The bit wave's portable form: plain 64-bit words, no wider instructions.
//
// A small map keeps each column in a lane of its own while the wave runs
// (see LaneOrder): a step beside is then the word before or after, and only
// the words at the two ends need a lane shift. The cells come in and, when a
// scan ends the trace, go out in bit order (bit i for the grid's byte i); a
// wave that runs out writes its distances straight from the lanes.
#include <algorithm>
#include <bit>
#include <cstring>

#include "ai/bit_wave_kernel.h"
#include "ai/route_trace.h"
#include "ai/wave_rules.h"

namespace vorlent {

namespace {

using Word = std::uint64_t;

constexpr int kPlanes = 8;
// Words of the lane order a small wave may take; a map that needs more, or
// of another stride, keeps the bit order.
constexpr std::int32_t kMaxLaneWords = 8;

// x >> (64 - r) for r in 0..63, zero for r = 0.
constexpr Word CarryDown(Word x, int r) { return (x >> 1) >> (63 - r); }
constexpr Word CarryUp(Word x, int r) { return (x << 1) << (63 - r); }

// Swaps the bits of `a` that `keep` leaves out with those of `b` `shift`
// bits lower: t = bits of a above the kept ones, moved down, XOR those of b.
inline __attribute__((always_inline)) void DeltaSwap(Word& a, Word& b, int shift, Word keep) {
  const Word t = ((a >> shift) ^ b) & keep;
  b ^= t;
  a ^= t << shift;
}

// Turns eight bit planes into bytes: on entry bit i of v[k] is bit k of the
// byte for cell i, on return that byte is byte i % 8 of v[i / 8]. Three
// rounds swap bits within each byte across the words (eight 8 x 8 bit
// transposes at once), three more swap the bytes across the words.
inline __attribute__((always_inline)) void PlanesToBytes(Word (&v)[8]) {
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

// The bytes to XOR into 64 grid cells that hold 254: byte i of out[g / 8]
// (i = g % 8) for bit g of `reached`, its distance XOR 254, zero for the
// cells not reached. `binary` holds the distances' bits, plane k for bit k.
template <int kUsed>
inline __attribute__((always_inline)) void DistanceBytes(const Word (&binary)[kPlanes], Word reached, Word (&out)[8]) {
#pragma GCC unroll 8
  for (int k = 0; k < kPlanes; ++k) {
    const Word bit = k < kUsed ? binary[k] : 0;
    out[k] = ((kGridOpen >> k & 1) != 0 ? ~bit : bit) & reached;
  }
  PlanesToBytes(out);
}

// Gray to binary: each bit is the XOR of the Gray bits above it.
template <int kUsed>
void BinaryPlanes(const Word* const* planes, std::int32_t w, Word (&binary)[kPlanes]) {
  Word bits = 0;
#pragma GCC unroll 8
  for (int k = kPlanes - 1; k >= 0; --k) {
    if (k < kUsed) bits ^= planes[k][w];
    binary[k] = k < kUsed ? bits : 0;
  }
}

void XorBytes(const std::uint8_t* from, std::uint8_t* to, Word delta) {
  Word bytes;
  std::memcpy(&bytes, from, 8);
  bytes ^= delta;
  std::memcpy(to, &bytes, 8);
}

template <int kUsed>
void WriteDistancesWith(const BitWaveDistances& d) {
  for (std::int32_t w = d.lo; w <= d.hi; ++w) {
    const Word reached = d.open[w] & ~d.unreached[w];
    const std::size_t at = static_cast<std::size_t>(w) * 64;
    const std::size_t room = d.size - at < 64 ? d.size - at : 64;
    if (reached == 0) {
      if (d.marked != d.cells) std::memcpy(d.cells + at, d.marked + at, room);
      continue;
    }
    Word binary[kPlanes], bytes[8];
    BinaryPlanes<kUsed>(d.planes, w, binary);
    DistanceBytes<kUsed>(binary, reached, bytes);
    if (room == 64) {
      for (int g = 0; g < 8; ++g) XorBytes(d.marked + at + 8 * g, d.cells + at + 8 * g, bytes[g]);
      continue;
    }
    for (std::size_t i = 0; i < room; ++i)
      d.cells[at + i] = d.marked[at + i] ^ static_cast<std::uint8_t>(bytes[i / 8] >> (i % 8 * 8));
  }
}

// The small wave in bit order, each mask in kWords registers. A stride
// below 64 bits keeps a step beside within the next word, so every shift
// count is in 1..63. kAligned: the stride divides 64, so a step up or down
// never crosses a word (each word starts at row 0, which is never open).
template <int kWords, bool kAligned>
std::int32_t SmallWaveBitOrder(const SmallBitWave& s) {
  Word f[kWords], u[kWords], ending[kWords];
#pragma GCC unroll 8
  for (int i = 0; i < kWords; ++i) f[i] = s.f[i], u[i] = s.unreached[i], ending[i] = s.ending[i];
  const int r = s.stride;
  const int r_carry = 64 - r;
  for (int k = 0; k < kPlanes; ++k) {
#pragma GCC unroll 8
    for (int i = 0; i < kWords; ++i) s.planes[k][i] = 0;
  }
  std::int32_t result = -1;
  std::int32_t j = 0;
  for (; j < s.scans; ++j) {
    Word hit = 0;
#pragma GCC unroll 8
    for (int i = 0; i < kWords; ++i) hit |= f[i] & ending[i];
    if (hit != 0) {
      result = j;
      break;
    }
    Word* plane = s.planes[PlaneOfScan(j)];
    // What each word passes to the words before and after it.
    Word to_next[kWords], to_prev[kWords];
#pragma GCC unroll 8
    for (int i = 0; i < kWords; ++i) {
      to_next[i] = f[i] >> r_carry;
      to_prev[i] = f[i] << r_carry;
      if constexpr (!kAligned) {
        to_next[i] |= f[i] >> 63;
        to_prev[i] |= f[i] << 63;
      }
    }
    Word any = 0;
#pragma GCC unroll 8
    for (int i = 0; i < kWords; ++i) {
      Word spread = (f[i] << r) | (f[i] >> r) | (f[i] << 1) | (f[i] >> 1);
      if (i > 0) spread |= to_next[i - 1];
      if (i + 1 < kWords) spread |= to_prev[i + 1];
      const Word reached = spread & u[i];
      plane[i] ^= u[i];
      u[i] &= ~reached;
      f[i] = reached;
      any |= reached;
    }
    if (any == 0) break;
  }
  *s.expanded = j;
#pragma GCC unroll 8
  for (int i = 0; i < kWords; ++i) s.f[i] = f[i], s.unreached[i] = u[i];
  return result;
}

template <bool kAligned>
std::int32_t SmallWaveBitOrderOf(const SmallBitWave& s) {
  switch (s.words) {
    case 1: return SmallWaveBitOrder<1, kAligned>(s);
    case 2: return SmallWaveBitOrder<2, kAligned>(s);
    case 3: return SmallWaveBitOrder<3, kAligned>(s);
    case 4: return SmallWaveBitOrder<4, kAligned>(s);
    case 5: return SmallWaveBitOrder<5, kAligned>(s);
    case 6: return SmallWaveBitOrder<6, kAligned>(s);
    case 7: return SmallWaveBitOrder<7, kAligned>(s);
    default: return SmallWaveBitOrder<8, kAligned>(s);
  }
}

// The lane order: column c of the grid (from 1 on: column 0 is never open)
// in word (c - 1) % words, at bits (c - 1) / words * stride on, row r at bit
// r of its lane. The columns beside
// those of word w are then the same lanes of words w - 1 and w + 1, but for
// the first word, whose left neighbours are the last word's lanes one lower,
// and the last word, whose right neighbours are the first word's lanes one
// higher. Lanes past the last column are never open, like row 0. Taken for
// strides of 8, 16 and 32 bits, which divide a word into whole lanes and a
// lane into whole eight-byte groups of the grid.
struct LaneOrder {
  std::int32_t words;    // zero: the map keeps the bit order
  std::int32_t stride;   // bits of a lane, the grid's stride
  std::int32_t columns;  // of the grid, MapWidth + 1
};

// A small wave's masks in the lane order.
struct LaneWave {
  Word f[kMaxLaneWords];
  Word unreached[kMaxLaneWords];
  Word open[kMaxLaneWords];  // unreached before the first scan: the cells a scan can reach
  Word ending[kMaxLaneWords];
  Word planes[kPlanes][kMaxLaneWords];
};

// Visits every column of the lane order in words of kStride bits, its word
// w and lane l, and its word p and lane q in the bit order.
template <int kWords, int kStride, typename Visit>
inline __attribute__((always_inline)) void ForEachColumn(std::int32_t columns, Visit visit) {
  constexpr int kLanes = 64 / kStride;
#pragma GCC unroll 64
  for (int i = 0; i < kLanes * kWords; ++i) {
    const int c = i + 1;
    if (c >= columns) break;
    visit(i % kWords, i / kWords, c / kLanes, c % kLanes);
  }
}

// The columns of an array in bit order, in the lane order: without a branch,
// so that the words stay in registers; columns past the map's are left out.
template <int kWords, int kStride>
void ColumnsToLanes(const Word* bits, std::int32_t words, std::int32_t columns, Word* out) {
  constexpr int kLanes = 64 / kStride;
  constexpr Word kLane = (Word{1} << kStride) - 1;
  Word lanes[kWords] = {};
#pragma GCC unroll 64
  for (int i = 0; i < kLanes * kWords; ++i) {
    const int c = i + 1;
    const Word word = bits[std::min(c / kLanes, words - 1)];
    const Word keep = c < columns ? kLane : 0;
    lanes[i % kWords] |= (word >> (c % kLanes * kStride) & keep) << (i / kWords * kStride);
  }
  for (int w = 0; w < kWords; ++w) out[w] = lanes[w];
}

// `ends`: the ending cells are converted too.
template <int kWords, int kStride>
void ToLanes(const SmallBitWave& s, std::int32_t columns, bool ends, LaneWave& lw) {
  ColumnsToLanes<kWords, kStride>(s.unreached, s.words, columns, lw.open);
  for (int w = 0; w < kWords; ++w) lw.f[w] = lw.ending[w] = 0;
  if (ends) ColumnsToLanes<kWords, kStride>(s.ending, s.words, columns, lw.ending);
  // The first scan's cells (the target's alone) bit by bit.
  for (std::int32_t i = 0; i < s.words; ++i) {
    for (Word x = s.f[i]; x != 0; x &= x - 1) {
      const int bit = i * 64 + std::countr_zero(x);
      const int index = bit / kStride - 1;
      lw.f[index % kWords] |= Word{1} << (index / kWords * kStride + bit % kStride);
    }
  }
}

// The state a scan that ends the trace needs, back in bit order.
template <int kWords, int kStride>
void FromLanes(const LaneWave& lw, std::int32_t columns, const SmallBitWave& s) {
  constexpr Word kLane = (Word{1} << kStride) - 1;
  for (std::int32_t i = 0; i < s.words; ++i) {
    s.f[i] = s.unreached[i] = 0;
    for (int k = 0; k < kPlanes; ++k) s.planes[k][i] = 0;
  }
  ForEachColumn<kWords, kStride>(columns, [&](int w, int l, int p, int q) {
    const auto back = [&](Word lanes) { return (lanes >> (l * kStride) & kLane) << (q * kStride); };
    s.f[p] |= back(lw.f[w]);
    s.unreached[p] |= back(lw.unreached[w]);
    for (int k = 0; k < kPlanes; ++k) s.planes[k][p] |= back(lw.planes[k][w]);
  });
}

// The wave of the lane order, kWords words per mask. kEnds: some cell ends a
// scan, so every scan is tested first; without one only the wave running
// empty ends it, which is tested every second scan (a scan of an empty wave
// only XORs never reached cells into a plane, which the writer leaves out).
template <int kWords, int kStride, bool kEnds>
std::int32_t RunLaneWave(LaneWave& lw, std::int32_t scans, std::int32_t* expanded) {
  Word f[kWords], u[kWords], ending[kWords];
#pragma GCC unroll 8
  for (int i = 0; i < kWords; ++i) f[i] = lw.f[i], u[i] = lw.open[i], ending[i] = kEnds ? lw.ending[i] : 0;
  // The planes stay in memory: f and u take the registers.
  Word* const p0 = lw.planes[0];
  for (int k = 0; k < kPlanes; ++k) {
#pragma GCC unroll 8
    for (int i = 0; i < kWords; ++i) lw.planes[k][i] = 0;
  }
  const auto hits = [&] {
    Word hit = 0;
#pragma GCC unroll 8
    for (int i = 0; i < kWords; ++i) hit |= f[i] & ending[i];
    return hit != 0;
  };
  // One scan; `plane` gets the unreached cells XORed in.
  const auto scan = [&](Word* plane) {
    // Word by word, with the old cells of the word before and of word 0.
    const Word first = f[0];
    Word before = f[kWords - 1] << kStride;
#pragma GCC unroll 8
    for (int i = 0; i < kWords; ++i) {
      const Word cells = f[i];
      const Word after = i + 1 < kWords ? f[i + 1] : first >> kStride;
      const Word next = ((cells << 1) | (cells >> 1) | before | after) & u[i];
      before = cells;
      plane[i] ^= u[i];
      u[i] ^= next;
      f[i] = next;
    }
  };
  const auto empty = [&] {
    Word any = 0;
#pragma GCC unroll 8
    for (int i = 0; i < kWords; ++i) any |= f[i];
    return any == 0;
  };
  std::int32_t result = -1;
  std::int32_t j = 0;
  // Two scans at a time, planes countr_zero(j + 1): 0, then 1 or more.
  for (; j + 2 <= scans; j += 2) {
    if (kEnds && hits()) {
      result = j;
      break;
    }
    scan(p0);
    if (kEnds && hits()) {
      result = j + 1;
      break;
    }
    scan(lw.planes[PlaneOfScan(j + 1)]);
    if (empty()) {
      j += 2;
      break;
    }
  }
  if (result < 0 && j < scans && !empty()) {
    if (kEnds && hits()) {
      result = j;
    } else {
      scan(lw.planes[PlaneOfScan(j)]);
      ++j;
    }
  }
  if (result >= 0) j = result;
  *expanded = j;
#pragma GCC unroll 8
  for (int i = 0; i < kWords; ++i) lw.f[i] = f[i], lw.unreached[i] = u[i];
  return result;
}

// The distances of the lane order's reached cells XORed into the grid,
// which holds 254 there: a lane's bytes are its column's, eight at a time.
template <int kStride, int kUsed>
void WriteLaneDistances(const LaneWave& lw, std::int32_t words, std::int32_t columns, std::uint8_t* cells) {
  constexpr int kGroups = kStride / 8;  // eight-byte groups of a lane
  for (std::int32_t w = 0; w < words; ++w) {
    const Word reached = lw.open[w] & ~lw.unreached[w];
    if (reached == 0) continue;
    Word binary[kPlanes], bytes[8];
    Word gray = 0;
#pragma GCC unroll 8
    for (int k = kPlanes - 1; k >= 0; --k) {
      if (k < kUsed) gray ^= lw.planes[k][w];
      binary[k] = k < kUsed ? gray : 0;
    }
    DistanceBytes<kUsed>(binary, reached, bytes);
    // Word w holds the columns w + 1, w + 1 + words, ... below `columns`.
    const std::int32_t lanes = (columns - 2 - w) / words + 1;
    std::uint8_t* at = cells + static_cast<std::size_t>(w + 1) * kStride;
    for (int lane = 0; lane < lanes; ++lane, at += static_cast<std::size_t>(words) * kStride) {
#pragma GCC unroll 8
      for (int g = 0; g < kGroups; ++g) XorBytes(at + 8 * g, at + 8 * g, bytes[lane * kGroups + g]);
    }
  }
}

// The whole small wave in the lane order; see SmallBitWavePortable.
template <int kWords, int kStride>
std::int32_t LaneWaveOf(const SmallBitWave& s, std::int32_t columns, bool ends, std::uint8_t* cells) {
  LaneWave lw;
  ToLanes<kWords, kStride>(s, columns, ends, lw);
  const std::int32_t j = ends ? RunLaneWave<kWords, kStride, true>(lw, s.scans, s.expanded)
                              : RunLaneWave<kWords, kStride, false>(lw, s.scans, s.expanded);
  if (j >= 0) {
    FromLanes<kWords, kStride>(lw, columns, s);
    return j;
  }
  WithPlanesUsed(*s.expanded, [&]<int kUsed>() { WriteLaneDistances<kStride, kUsed>(lw, kWords, columns, cells); });
  return j;
}

template <int kStride>
std::int32_t LaneWaveWith(const SmallBitWave& s, const LaneOrder& o, bool ends, std::uint8_t* cells) {
  switch (o.words) {
    case 1: return LaneWaveOf<1, kStride>(s, o.columns, ends, cells);
    case 2: return LaneWaveOf<2, kStride>(s, o.columns, ends, cells);
    case 3: return LaneWaveOf<3, kStride>(s, o.columns, ends, cells);
    case 4: return LaneWaveOf<4, kStride>(s, o.columns, ends, cells);
    case 5: return LaneWaveOf<5, kStride>(s, o.columns, ends, cells);
    case 6: return LaneWaveOf<6, kStride>(s, o.columns, ends, cells);
    case 7: return LaneWaveOf<7, kStride>(s, o.columns, ends, cells);
    default: return LaneWaveOf<8, kStride>(s, o.columns, ends, cells);
  }
}

// The lane order of a small map, or zero words when it keeps the bit order.
LaneOrder LaneOrderOf(const SmallBitWave& s, std::size_t size) {
  const std::int32_t stride = s.stride;
  if (stride != 8 && stride != 16 && stride != 32) return {0, stride, 0};
  const auto columns = static_cast<std::int32_t>(size / static_cast<std::size_t>(stride));
  const std::int32_t lanes = 64 / stride;
  const std::int32_t words = (columns - 1 + lanes - 1) / lanes;
  return {words <= kMaxLaneWords ? words : 0, stride, columns};
}

}  // namespace

BitWaveStepResult BitWaveStepPortable(const BitWaveStep& s) {
  const std::int32_t q = s.stride / 64;
  const int r = s.stride % 64;
  const Word* f = s.f;
  Word any = 0, at_edge = 0;
  for (std::int32_t w = s.lo; w <= s.hi; ++w) {
    const Word mid = f[w];
    const Word from_left = (f[w - q] << r) | CarryDown(f[w - q - 1], r);
    const Word from_right = (f[w + q] >> r) | CarryUp(f[w + q + 1], r);
    const Word from_above = (mid << 1) | (f[w - 1] >> 63);
    const Word from_below = (mid >> 1) | (f[w + 1] << 63);
    const Word open = s.unreached[w];
    const Word reached = (from_left | from_right | from_above | from_below) & open;
    s.plane[w] ^= open;
    s.unreached[w] = open & ~reached;
    s.next[w] = reached;
    any |= reached;
    at_edge |= reached & s.edge[w];
  }
  return {any, at_edge};
}

void WriteDistancesPortable(const BitWaveDistances& d) {
  WithPlanesUsed(d.max_distance, [&]<int kUsed>() { WriteDistancesWith<kUsed>(d); });
}

std::int32_t SmallBitWavePortable(const SmallBitWave& s, std::uint8_t* cells, std::size_t size) {
  // Ending cells that are never open (walls beside the tank) cannot end a scan.
  Word any_ending = 0;
  for (std::int32_t i = 0; i < s.words; ++i) any_ending |= s.ending[i] & (s.unreached[i] | s.f[i]);
  const bool ends = any_ending != 0;
  const LaneOrder order = LaneOrderOf(s, size);
  if (order.words == 0) {
    Word open[kSmallWaveWords];
    for (std::int32_t i = 0; i < s.words; ++i) open[i] = s.unreached[i];
    const std::int32_t j = 64 % s.stride == 0 ? SmallWaveBitOrderOf<true>(s) : SmallWaveBitOrderOf<false>(s);
    if (j < 0) {
      WriteDistancesPortable(
          BitWaveDistances{s.planes, open, s.unreached, cells, cells, size, 0, s.words - 1, *s.expanded});
    }
    return j;
  }
  switch (order.stride) {
    case 8: return LaneWaveWith<8>(s, order, ends, cells);
    case 16: return LaneWaveWith<16>(s, order, ends, cells);
    default: return LaneWaveWith<32>(s, order, ends, cells);
  }
}

}  // namespace vorlent
