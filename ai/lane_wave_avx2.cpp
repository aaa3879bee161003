// The small wave for maps whose columns are 8, 16 or 32 bits (7, 15 or 31
// rows): each column is one lane of a register. Even and odd columns go to
// separate registers, lane = column / 2, so that a cell's left neighbour in
// an odd column and its right neighbour in an even column sit in the same
// lane of the other register: of the four neighbours only one per register
// needs a lane shift. Up and down are plain shifts by one bit: row 0 is never
// open, so a bit pushed into the next lane lands on a cell that `unreached`
// drops. The wave is split into that form at the start and merged back into
// the packed column-major bits at the end, so the rest of the tracer sees
// the usual layout.
//
// Scans run four at a time, so the plane each one XORs into is known: scans
// 4m and 4m + 2 go to plane 0 and scan 4m + 1 to plane 1, both kept in
// registers; only scan 4m + 3 picks a plane in memory. Whether the wave ran
// empty is asked once per four scans: a scan after that only XORs
// `unreached` into a plane, which changes no reached cell's distance.
// Compiled without -mavx2; runs only after the CPU check.
#include <immintrin.h>

#include <bit>

#include "ai/bit_wave_kernel.h"
#include "ai/plane_bytes_avx2.h"
#include "ai/wave_rules.h"

namespace vorlent {

namespace {

constexpr int kPlanes = 8;

VORLENT_AVX2 __m256i Load(const std::uint64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VORLENT_AVX2 void Store(std::uint64_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// The even lanes of a packed register pair go to `even`, the odd ones to `odd`.
template <int kLaneBytes>
VORLENT_AVX2 void Split(__m256i a, __m256i b, __m256i& even, __m256i& odd) {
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
VORLENT_AVX2 void Merge(__m256i even, __m256i odd, __m256i& a, __m256i& b) {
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

// A mask of kPacked packed registers as kPairs even and kPairs odd ones.
template <int kLaneBytes, int kPacked, int kPairs = (kPacked + 1) / 2>
struct LaneMask {
  __m256i even[kPairs];
  __m256i odd[kPairs];
};

template <int kLaneBytes, int kPacked>
VORLENT_AVX2 LaneMask<kLaneBytes, kPacked> LoadLanes(const std::uint64_t* words) {
  LaneMask<kLaneBytes, kPacked> m;
#pragma GCC unroll 4
  for (int i = 0; 2 * i < kPacked; ++i) {
    const __m256i b = 2 * i + 1 < kPacked ? Load(words + 8 * i + 4) : _mm256_setzero_si256();
    Split<kLaneBytes>(Load(words + 8 * i), b, m.even[i], m.odd[i]);
  }
  return m;
}

template <int kLaneBytes, int kPacked>
VORLENT_AVX2 void StoreLanes(const LaneMask<kLaneBytes, kPacked>& m, std::uint64_t* words) {
#pragma GCC unroll 4
  for (int i = 0; 2 * i < kPacked; ++i) {
    __m256i a, b;
    Merge<kLaneBytes>(m.even[i], m.odd[i], a, b);
    Store(words + 8 * i, a);
    if (2 * i + 1 < kPacked) Store(words + 8 * i + 4, b);
  }
}

// How the columns sit in the registers. kAcross: lanes run across whole
// registers, so a lane shift crosses their 128-bit halves (a slow shuffle).
// kWithinHalves: every column is in the low half of one register pair, so
// the shift stays in the halves.
enum class Layout { kAcross, kWithinHalves };

// Lane q of x[i] moved to lane q + 1 (up) or q - 1 (down), across registers;
// zero comes in at the ends.
template <int kLaneBytes, Layout kLayout, int kPairs>
VORLENT_AVX2 __m256i LaneUp(const __m256i (&x)[kPairs], int i) {
  if constexpr (kLayout != Layout::kAcross) return _mm256_slli_si256(x[i], kLaneBytes);
  // [the previous register's high half, this one's low half]; zero below the
  // first. An insert is the cheapest move across the halves.
  const __m256i before = i > 0 ? _mm256_permute2x128_si256(x[i], x[i - 1], 0x03)
                               : _mm256_inserti128_si256(_mm256_setzero_si256(), _mm256_castsi256_si128(x[i]), 1);
  return _mm256_alignr_epi8(x[i], before, 16 - kLaneBytes);
}
template <int kLaneBytes, Layout kLayout, int kPairs>
VORLENT_AVX2 __m256i LaneDown(const __m256i (&x)[kPairs], int i) {
  if constexpr (kLayout != Layout::kAcross) return _mm256_srli_si256(x[i], kLaneBytes);
  const __m256i after =
      i + 1 < kPairs ? _mm256_permute2x128_si256(x[i], x[i + 1], 0x21) : _mm256_permute2x128_si256(x[i], x[i], 0x81);
  return _mm256_alignr_epi8(after, x[i], kLaneBytes);
}

// x + x is x << 1 off the shift unit.
VORLENT_AVX2 __m256i UpDown(__m256i x) { return _mm256_or_si256(_mm256_add_epi64(x, x), _mm256_srli_epi64(x, 1)); }

// One scan: f becomes the open, unreached neighbours of f; the plane gets
// `unreached` XORed in before it loses them.
template <Layout kLayout, int kLaneBytes, int kPacked>
VORLENT_AVX2 void Scan(LaneMask<kLaneBytes, kPacked>& f, LaneMask<kLaneBytes, kPacked>& u,
                       LaneMask<kLaneBytes, kPacked>& plane) {
  constexpr int kPairs = (kPacked + 1) / 2;
  __m256i even[kPairs], odd[kPairs];
#pragma GCC unroll 4
  for (int i = 0; i < kPairs; ++i) {
    even[i] = _mm256_or_si256(_mm256_or_si256(f.odd[i], LaneUp<kLaneBytes, kLayout>(f.odd, i)), UpDown(f.even[i]));
    odd[i] = _mm256_or_si256(_mm256_or_si256(f.even[i], LaneDown<kLaneBytes, kLayout>(f.even, i)), UpDown(f.odd[i]));
  }
#pragma GCC unroll 4
  for (int i = 0; i < kPairs; ++i) {
    plane.even[i] = _mm256_xor_si256(plane.even[i], u.even[i]);
    plane.odd[i] = _mm256_xor_si256(plane.odd[i], u.odd[i]);
    f.even[i] = _mm256_and_si256(even[i], u.even[i]);
    f.odd[i] = _mm256_and_si256(odd[i], u.odd[i]);
    u.even[i] = _mm256_andnot_si256(f.even[i], u.even[i]);
    u.odd[i] = _mm256_andnot_si256(f.odd[i], u.odd[i]);
  }
}

template <int kLaneBytes, int kPacked>
VORLENT_AVX2 __m256i AnyOf(const LaneMask<kLaneBytes, kPacked>& f, const LaneMask<kLaneBytes, kPacked>* ending) {
  __m256i any = _mm256_setzero_si256();
#pragma GCC unroll 4
  for (int i = 0; 2 * i < kPacked; ++i) {
    if (ending == nullptr) {
      any = _mm256_or_si256(any, _mm256_or_si256(f.even[i], f.odd[i]));
    } else {
      any = _mm256_or_si256(any, _mm256_or_si256(_mm256_and_si256(f.even[i], ending->even[i]),
                                                 _mm256_and_si256(f.odd[i], ending->odd[i])));
    }
  }
  return any;
}

template <int kLaneBytes, int kPacked>
VORLENT_AVX2 bool Empty(const LaneMask<kLaneBytes, kPacked>& f) {
  const __m256i any = AnyOf(f, static_cast<const LaneMask<kLaneBytes, kPacked>*>(nullptr));
  return _mm256_testz_si256(any, any) != 0;
}

// Whether a cell of f ends its scan; never without ending cells.
template <bool kEnding, int kLaneBytes, int kPacked>
VORLENT_AVX2 bool EndsHere(const LaneMask<kLaneBytes, kPacked>& f, const LaneMask<kLaneBytes, kPacked>& ending) {
  if constexpr (!kEnding) {
    return false;
  } else {
    const __m256i hit = AnyOf(f, &ending);
    return _mm256_testz_si256(hit, hit) == 0;
  }
}

// The grid's bytes straight from the lanes, for 16- and 32-bit columns: a
// column is 16 or 32 whole bytes of the grid, so the bytes of an even and
// an odd column, turned out of the same lane of their registers, lie side
// by side. `reached`: the cells given a distance.
template <int kLaneBytes, int kPacked>
VORLENT_AVX2 void WriteLanes(const GridBytes& grid, const LaneMask<kLaneBytes, kPacked> (&planes)[kPlanes], int used,
                             const LaneMask<kLaneBytes, kPacked>& reached) {
  static_assert(kLaneBytes == 2 || kLaneBytes == 4);
  constexpr int kLanes = 32 / kLaneBytes;          // columns of one parity per register
  constexpr std::size_t kColumn = 8 * kLaneBytes;  // grid bytes per column
#pragma GCC unroll 4
  for (int i = 0; 2 * i < kPacked; ++i) {
    __m256i groups[2][2][4];  // [even, odd][word h, h + 2][16 bytes]
#pragma GCC unroll 2
    for (int odd = 0; odd < 2; ++odd) {
      __m256i binary[kPlanes];
      __m256i bits = _mm256_setzero_si256();
#pragma GCC unroll 8
      for (int k = kPlanes - 1; k >= 0; --k) {
        if (k < used) bits = _mm256_xor_si256(bits, odd ? planes[k].odd[i] : planes[k].even[i]);
        binary[k] = bits;
      }
      __m256i value[kPlanes];
      plane_bytes::FlipsOf(binary, odd ? reached.odd[i] : reached.even[i], value);
      plane_bytes::PlanesToBytes(value, groups[odd]);
    }
    // Word x of a register holds lanes 64 / (8 * kLaneBytes) * x on.
#pragma GCC unroll 4
    for (int x = 0; x < 4; ++x) {
      const int h = x % 2;
      const std::size_t lane = static_cast<std::size_t>(kLanes * i + 8 / kLaneBytes * x);
      if constexpr (kLaneBytes == 2) {
        // Four columns a word, 16 bytes each: even column then odd column.
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g) {
          const __m256i both = x < 2 ? _mm256_permute2x128_si256(groups[0][h][g], groups[1][h][g], 0x20)
                                     : _mm256_permute2x128_si256(groups[0][h][g], groups[1][h][g], 0x31);
          plane_bytes::XorBytes(grid, 2 * (lane + g) * kColumn, both);
        }
      } else {
        // Two columns a word, 32 bytes each.
#pragma GCC unroll 2
        for (int c = 0; c < 2; ++c) {
#pragma GCC unroll 2
          for (int odd = 0; odd < 2; ++odd) {
            const __m256i column =
                x < 2 ? _mm256_permute2x128_si256(groups[odd][h][2 * c], groups[odd][h][2 * c + 1], 0x20)
                      : _mm256_permute2x128_si256(groups[odd][h][2 * c], groups[odd][h][2 * c + 1], 0x31);
            plane_bytes::XorBytes(grid, (2 * (lane + c) + odd) * kColumn, column);
          }
        }
      }
    }
  }
}

// kEnding: some cell ends a scan (the tank is beside it or it lies on a far
// edge), so every scan is first tested for one. Aligned to a cache line, so
// that where the linker puts it does not move its scan loop across lines
// (measured: up to 15% of a trace).
template <int kLaneBytes, int kPacked, bool kEnding, Layout kLayout>
__attribute__((target("avx2"), aligned(64))) std::int32_t LaneWave(const SmallBitWave& s) {
  using Mask = LaneMask<kLaneBytes, kPacked>;
  constexpr int kPairs = (kPacked + 1) / 2;
  Mask f = LoadLanes<kLaneBytes, kPacked>(s.f);
  Mask u = LoadLanes<kLaneBytes, kPacked>(s.unreached);
  const Mask open = u;
  Mask ending{};
  if constexpr (kEnding) ending = LoadLanes<kLaneBytes, kPacked>(s.ending);
  // Planes 0 and 1 live in registers; the others are only touched once per
  // four scans.
  Mask plane0, plane1;
  Mask planes[kPlanes];
  for (int i = 0; i < kPairs; ++i) {
    plane0.even[i] = plane0.odd[i] = plane1.even[i] = plane1.odd[i] = _mm256_setzero_si256();
    for (int k = 2; k < kPlanes; ++k) planes[k].even[i] = planes[k].odd[i] = _mm256_setzero_si256();
  }

  std::int32_t j = 0;
  while (j + 4 <= s.scans) {
    if (EndsHere<kEnding>(f, ending)) break;
    Scan<kLayout>(f, u, plane0);  // scan 4m
    ++j;
    if (EndsHere<kEnding>(f, ending)) break;
    Scan<kLayout>(f, u, plane1);  // scan 4m + 1
    ++j;
    if (EndsHere<kEnding>(f, ending)) break;
    Scan<kLayout>(f, u, plane0);  // scan 4m + 2
    ++j;
    if (EndsHere<kEnding>(f, ending)) break;
    Scan<kLayout>(f, u, planes[PlaneOfScan(j)]);
    ++j;
    if (Empty(f)) break;
  }
  if (j + 4 > s.scans) {
    for (; j < s.scans; ++j) {
      if (EndsHere<kEnding>(f, ending)) break;
      const int k = PlaneOfScan(j);
      Scan<kLayout>(f, u, k == 0 ? plane0 : k == 1 ? plane1 : planes[k]);
      if (Empty(f)) {
        ++j;
        break;
      }
    }
  }
  const std::int32_t result = j < s.scans && EndsHere<kEnding>(f, ending) ? j : -1;
  planes[0] = plane0;
  planes[1] = plane1;
  *s.expanded = j;
  // Every plane that a distance up to j + 1 uses: the writer and the cut
  // last scan read no other.
  const int used = std::bit_width(static_cast<unsigned>(j + 1));
  if constexpr (kLaneBytes != 1) {
    if (result < 0 && s.grid != nullptr) {
      Mask reached;
      for (int i = 0; i < kPairs; ++i) {
        reached.even[i] = _mm256_andnot_si256(u.even[i], open.even[i]);
        reached.odd[i] = _mm256_andnot_si256(u.odd[i], open.odd[i]);
      }
      WriteLanes(*s.grid, planes, used, reached);
      *s.wrote = true;
      return result;
    }
  }
  for (int k = 0; k < used; ++k) StoreLanes(planes[k], s.planes[k]);
  StoreLanes(f, s.f);
  StoreLanes(u, s.unreached);
  return result;
}

template <int kLaneBytes, bool kEnding>
__attribute__((target("avx2"))) std::int32_t LaneWaveOf(const SmallBitWave& s) {
  // A pair of registers holds 2 * 256 / (8 * kLaneBytes) columns; the low
  // halves alone a quarter of that.
  constexpr int kHalfColumns = 16 / kLaneBytes * 2;
  if (s.columns <= kHalfColumns) return LaneWave<kLaneBytes, 1, kEnding, Layout::kWithinHalves>(s);
  switch (s.words / 4) {
    case 1: return LaneWave<kLaneBytes, 1, kEnding, Layout::kAcross>(s);
    case 2: return LaneWave<kLaneBytes, 2, kEnding, Layout::kAcross>(s);
    case 3: return LaneWave<kLaneBytes, 3, kEnding, Layout::kAcross>(s);
    case 4: return LaneWave<kLaneBytes, 4, kEnding, Layout::kAcross>(s);
    case 5: return LaneWave<kLaneBytes, 5, kEnding, Layout::kAcross>(s);
    default: return LaneWave<kLaneBytes, 6, kEnding, Layout::kAcross>(s);
  }
}

}  // namespace

__attribute__((target("avx2"))) std::int32_t SmallLaneWaveAvx2(const SmallBitWave& wave) {
  switch (wave.stride) {
    case 8: return wave.ending_open ? LaneWaveOf<1, true>(wave) : LaneWaveOf<1, false>(wave);
    case 16: return wave.ending_open ? LaneWaveOf<2, true>(wave) : LaneWaveOf<2, false>(wave);
    default: return wave.ending_open ? LaneWaveOf<4, true>(wave) : LaneWaveOf<4, false>(wave);
  }
}

}  // namespace vorlent
