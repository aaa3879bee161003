// The bit wave's scan loop, written once for every layout, and the lane
// layout, written once for every word type. Included by the kernels of one
// instruction set, with VORLENT_WAVE_SET naming a namespace
// of that set's own and VORLENT_WAVE_INLINE the attributes of its inline
// functions (the AVX2 target where the layouts use it).
#if !defined(VORLENT_WAVE_SET) || !defined(VORLENT_WAVE_INLINE)
#error "define VORLENT_WAVE_SET and VORLENT_WAVE_INLINE before including register_wave.h"
#endif

#include <bit>
#include <cstdint>

#include "ai/bit_wave.h"

namespace vorlent::VORLENT_WAVE_SET {

// Runs scans 0, 1, ... of `wave` until `scans` have run or it runs empty, four
// at a time, so that the plane each one XORs into is known
// (Scan<phase>(j) with phase j % 4; phase -1 finds it at run time). Whether
// the wave ran empty is asked once per four scans: a scan after that only
// XORs never reached cells into a plane, which the writer leaves out.
// Wave::kEnding: some cell ends a scan, so every scan is tested for one
// first; that scan is cut before its first ending cell and run. Then the
// wave writes the grid.
// Wave::kEmptyEveryScan, where given: the wave is asked after every scan, so
// that a short trace runs no scan past its last.
template <WaveLayout Wave>
VORLENT_WAVE_INLINE WaveEnd RunWave(Wave& wave, std::int32_t scans) {
  constexpr bool kEnding = Wave::kEnding;
  constexpr bool kEvery = requires { requires Wave::kEmptyEveryScan; };
  std::int32_t j = 0;
  while (j + 4 <= scans) {
    if (kEnding && wave.template Ends<0>(j)) break;
    wave.template Scan<0>(j++);
    if (kEvery && wave.Empty()) break;
    if (kEnding && wave.template Ends<1>(j)) break;
    wave.template Scan<1>(j++);
    if (kEvery && wave.Empty()) break;
    if (kEnding && wave.template Ends<2>(j)) break;
    wave.template Scan<2>(j++);
    if (kEvery && wave.Empty()) break;
    if (kEnding && wave.template Ends<3>(j)) break;
    wave.template Scan<3>(j++);
    if (wave.Empty()) break;
  }
  if (j + 4 > scans) {
    for (; j < scans; ++j) {
      if (kEnding && wave.template Ends<-1>(j)) break;
      wave.template Scan<-1>(j);
      if (wave.Empty()) {
        ++j;
        break;
      }
    }
  }
  WaveEnd end;
  if constexpr (kEnding) {
    if (j < scans && wave.template Ends<-1>(j)) {
      end = wave.CutAtFirstEnd(j);
      wave.template Scan<-1>(j);
    }
  }
  wave.Write(j);
  return end;
}

// The lane layout: the map's columns in the lanes of T::kWords words, so that
// a column's neighbours sit in the same lane of the words before and after
// it; the first word's left neighbours are the last word's lanes one lower,
// the last word's right neighbours the first word's lanes one higher. Up and
// down are shifts by one bit: row 0 is never open, so a bit pushed into the
// next lane lands on a cell that `unreached` drops. T gives the word type V,
// its operations, the conversions from and to the bit order and the writer.
template <typename T, bool kEnd>
struct Lanes {
  static constexpr bool kEnding = kEnd;
  static constexpr bool kEmptyEveryScan = requires { requires T::kEmptyEveryScan; };
  static constexpr int kWords = T::kWords;
  using V = typename T::V;

  // The planes, and after them the cells a scan can reach (unreached at the
  // start), kept apart: held through the scans they would take registers.
  using Planes = V[kPlanes + 1][kWords];

  const WaveTrace& in;
  T t;
  V f[kWords], u[kWords], ending[kWords];
  // Planes 0 and 1 are written by three scans of four and may stay in
  // registers; the others, touched once per four scans, live apart: a plane
  // picked at run time would keep every member out of registers.
  V plane0[kWords], plane1[kWords];
  Planes& planes;

  VORLENT_WAVE_INLINE Lanes(const WaveTrace& wave, Planes& other_planes) : in(wave), t(wave), planes(other_planes) {
    const WaveMasks& m = *wave.masks;
    // A word type that can place the target's cell itself (T::Start) does:
    // the start holds that one cell, and converting all its words costs more.
    if constexpr (requires { t.Start(f); }) {
      t.Start(f);
    } else {
      t.FromBits(m.start, f);
    }
    t.FromBits(m.unreached, u);
    for (int i = 0; i < kWords; ++i) planes[kPlanes][i] = u[i];
    if constexpr (kEnding) t.FromBits(m.ending, ending);
#pragma GCC unroll 8
    for (int i = 0; i < kWords; ++i) {
      plane0[i] = plane1[i] = t.Zero();
      for (int k = 0; k < kPlanes; ++k) planes[k][i] = t.Zero();
    }
  }

  VORLENT_WAVE_INLINE void Step(V (&plane)[kWords]) {
    // A word type that can join a word's neighbours register by register
    // (T::Reach) does: joined whole-word op by whole-word op, every
    // register's shifted copies are live at once, spill, and the spills lie
    // on the scan's path.
    if constexpr (kWords == 1 && requires { t.Reach(f[0], u[0]); }) {
      const V next = t.Reach(f[0], u[0]);
      plane[0] = t.Xor(plane[0], u[0]);
      u[0] = t.Xor(u[0], next);  // next lies within u
      f[0] = next;
    } else {
      const V first = f[0];
      V before = t.LaneUp(f[kWords - 1]);
#pragma GCC unroll 8
      for (int i = 0; i < kWords; ++i) {
        const V cells = f[i];
        const V after = i + 1 < kWords ? f[i + 1] : t.LaneDown(first);
        // A balanced tree of ORs: its depth is on every scan's path.
        const V next = t.And(t.Or(t.UpDown(cells), t.Or(before, after)), u[i]);
        before = cells;
        plane[i] = t.Xor(plane[i], u[i]);
        u[i] = t.Xor(u[i], next);  // next lies within u
        f[i] = next;
      }
    }
  }

  // Planes 0 and 1 in registers where T::kPlanesInRegisters; otherwise f and u
  // take the registers.
  VORLENT_WAVE_INLINE V (&Plane0())[kWords] {
    if constexpr (T::kPlanesInRegisters) return plane0;
    return planes[0];
  }
  VORLENT_WAVE_INLINE V (&Plane1())[kWords] {
    if constexpr (T::kPlanesInRegisters) return plane1;
    return planes[1];
  }

  template <int kPhase>
  VORLENT_WAVE_INLINE void Scan(std::int32_t j) {
    if constexpr (kPhase == 0 || kPhase == 2) {
      Step(Plane0());
    } else if constexpr (kPhase == 1) {
      Step(Plane1());
    } else if constexpr (kPhase == 3) {
      Step(planes[PlaneOfScan(j)]);
    } else {
      const int k = PlaneOfScan(j);
      if (k == 0) {
        Step(Plane0());
      } else if (k == 1) {
        Step(Plane1());
      } else {
        Step(planes[k]);
      }
    }
  }

  template <int kPhase>
  VORLENT_WAVE_INLINE bool Ends(std::int32_t) const {
    V hit = t.And(f[0], ending[0]);
#pragma GCC unroll 8
    for (int i = 1; i < kWords; ++i) hit = t.Or(hit, t.And(f[i], ending[i]));
    return t.Any(hit);
  }

  VORLENT_WAVE_INLINE bool Empty() const {
    V any = f[0];
#pragma GCC unroll 8
    for (int i = 1; i < kWords; ++i) any = t.Or(any, f[i]);
    return !t.Any(any);
  }

  // In the bit order, which is column-major order: the first ending bit, and
  // the bits before it as the cells the scan keeps.
  VORLENT_WAVE_INLINE WaveEnd CutAtFirstEnd(std::int32_t j) {
    alignas(32) std::uint64_t bits[kRegisterBitWords] = {};
    V hits[kWords];
    for (int i = 0; i < kWords; ++i) hits[i] = t.And(f[i], ending[i]);
    t.ToBits(hits, bits);
    const std::int32_t words = in.masks->words;
    std::int64_t first = 0;
    for (std::int32_t w = 0; w < words; ++w) {
      if (bits[w] == 0) continue;
      first = std::int64_t{w} * 64 + std::countr_zero(bits[w]);
      break;
    }
    for (std::int32_t w = 0; w < words; ++w) {
      bits[w] = w < first / 64 ? ~std::uint64_t{0} : w > first / 64 ? 0 : (std::uint64_t{1} << (first % 64)) - 1;
    }
    V keep[kWords];
    t.FromBits(bits, keep);
    for (int i = 0; i < kWords; ++i) f[i] = t.And(f[i], keep[i]);
    const std::int32_t stride = in.masks->stride;
    return {j, static_cast<std::int32_t>(first / stride), static_cast<std::int32_t>(first % stride)};
  }

  VORLENT_WAVE_INLINE void Write(std::int32_t j) {
    const V(&open)[kWords] = planes[kPlanes];
    V reached[kWords];
    for (int i = 0; i < kWords; ++i) {
      if constexpr (T::kPlanesInRegisters) {
        planes[0][i] = plane0[i];
        planes[1][i] = plane1[i];
      }
      reached[i] = t.AndNot(open[i], u[i]);
    }
    t.Write(reinterpret_cast<const V(&)[kPlanes][kWords]>(planes), reached, PlanesFor(j + 1));
  }
};

}  // namespace vorlent::VORLENT_WAVE_SET
