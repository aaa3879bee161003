// The chessboard kernel's body, compiled once per instruction set by
// chessboard_avx2.cpp (simd_sets.h).
#include <bit>
#include <cstring>

#include "ai/route_trace.h"

namespace vorlent::VORLENT_SET {

using namespace ::vorlent::simd;

namespace {

VORLENT_SIMD __m128i Load(const std::uint8_t* bytes) { return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes)); }
VORLENT_SIMD Colour LoadColour(const std::uint8_t (&m)[2][16]) { return {Load(m[0]), Load(m[1])}; }
VORLENT_SIMD Colour ZeroColour() { return {_mm_setzero_si128(), _mm_setzero_si128()}; }

// Cell (col, row) alone in the masks of `colour` (nothing for another colour
// or a column of -1), built in registers: a one-byte store read back as a
// whole register would wait for the store.
VORLENT_SIMD Colour CellOf(std::int32_t col, std::int32_t row, int colour) {
  const __m128i bytes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i at = _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(col >> 1))),
                                   _mm_set1_epi8(static_cast<char>(1u << ((row >> 1) & 7))));
  const bool mine = col >= 0 && ((col + row) & 1) == colour;
  const auto keep = [](bool yes) { return _mm_set1_epi8(static_cast<char>(yes ? -1 : 0)); };
  return {_mm_and_si128(at, keep(mine && (col & 1) == 0)), _mm_and_si128(at, keep(mine && (col & 1) != 0))};
}

// The cells of the other colour beside f's cells. Bit i + 1 down to bit i is
// a halving, bit i - 1 up to i a doubling (bit 7 carried out is board row
// 16, which does not exist); byte q - 1 to q and q + 1 to q are byte shifts.
// The halving rounds up, (x + 1) >> 1, which differs from x >> 1 only in bits
// below x's lowest clear bit, all of them set in x itself: ORed with x, as
// `both` is, it is exact even where bit 0 (board row 0) is set.
template <bool kFromWhite>
VORLENT_SIMD Colour Neighbours(const Colour& f) {
  const __m128i both = _mm_or_si128(f.even, f.odd);
  const __m128i zero = _mm_setzero_si128();
  if constexpr (kFromWhite) {
    return {_mm_or_si128(both, _mm_or_si128(_mm_avg_epu8(f.even, zero), _mm_slli_si128(f.odd, 1))),
            _mm_or_si128(both, _mm_or_si128(_mm_add_epi8(f.odd, f.odd), _mm_srli_si128(f.even, 1)))};
  } else {
    return {_mm_or_si128(both, _mm_or_si128(_mm_add_epi8(f.even, f.even), _mm_slli_si128(f.odd, 1))),
            _mm_or_si128(both, _mm_or_si128(_mm_avg_epu8(f.odd, zero), _mm_srli_si128(f.even, 1)))};
  }
}

// One scan into the colour of `u`: f becomes the unreached cells of x, and
// the plane gets `unreached` XORed in, after the new cells leave it
// (kAfter) or before.
template <bool kAfter>
VORLENT_SIMD void Reach(Colour& f, const Colour& x, Colour& u, Colour& plane) {
  if constexpr (!kAfter) {
    plane.even = _mm_xor_si128(plane.even, u.even);
    plane.odd = _mm_xor_si128(plane.odd, u.odd);
  }
  f.even = _mm_and_si128(x.even, u.even);
  f.odd = _mm_and_si128(x.odd, u.odd);
  u.even = _mm_andnot_si128(x.even, u.even);
  u.odd = _mm_andnot_si128(x.odd, u.odd);
  if constexpr (kAfter) {
    plane.even = _mm_xor_si128(plane.even, u.even);
    plane.odd = _mm_xor_si128(plane.odd, u.odd);
  }
}

template <bool kAfter, bool kFromWhite>
VORLENT_SIMD void ScanInto(Colour& f, Colour& u, Colour& plane) {
  Reach<kAfter>(f, Neighbours<kFromWhite>(f), u, plane);
}

VORLENT_SIMD bool Empty(const Colour& f) {
  const __m128i any = _mm_or_si128(f.even, f.odd);
  return _mm_testz_si128(any, any) != 0;
}

// Whether a cell of f ends its scan; never without ending cells.
template <bool kEnding>
VORLENT_SIMD bool EndsHere(const Colour& f, const Colour& ending) {
  if constexpr (!kEnding) {
    return false;
  } else {
    const __m128i hit = _mm_or_si128(_mm_and_si128(f.even, ending.even), _mm_and_si128(f.odd, ending.odd));
    return _mm_testz_si128(hit, hit) == 0;
  }
}

// The columns of the bytes of the even and of the odd registers.
VORLENT_SIMD __m128i EvenColumns() { return _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30); }
VORLENT_SIMD __m128i OddColumns() { return _mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31); }

// The bytes of the columns before `col`, and `bits` in the byte of `col`.
VORLENT_SIMD __m128i KeepBefore(__m128i columns, __m128i col, __m128i bits) {
  return _mm_or_si128(_mm_cmpgt_epi8(col, columns), _mm_and_si128(_mm_cmpeq_epi8(col, columns), bits));
}

// The first ending cell of f (of colour `black`) in column-major order; f
// loses it and every cell after it, so that the scan expands only the cells
// before it.
VORLENT_SIMD WaveEnd CutAtFirstEnd(Colour& f, const Colour& ending, bool black, std::int32_t scan) {
  alignas(16) std::uint8_t hits[2][16];
  _mm_store_si128(reinterpret_cast<__m128i*>(hits[0]), _mm_and_si128(f.even, ending.even));
  _mm_store_si128(reinterpret_cast<__m128i*>(hits[1]), _mm_and_si128(f.odd, ending.odd));
  WaveEnd end{scan, 0, 0};
  unsigned first_bit = 0;
  for (std::int32_t col = 0; col < kChessboardColumns; ++col) {
    const unsigned byte = hits[col & 1][col >> 1];
    if (byte == 0) continue;
    first_bit = static_cast<unsigned>(std::countr_zero(byte));
    end.col = col;
    end.row = static_cast<std::int32_t>(2 * first_bit) + ((col + (black ? 1 : 0)) & 1);
    break;
  }
  const __m128i col = _mm_set1_epi8(static_cast<char>(end.col));
  const __m128i rows_before = _mm_set1_epi8(static_cast<char>((1u << first_bit) - 1));
  f.even = _mm_and_si128(f.even, KeepBefore(EvenColumns(), col, rows_before));
  f.odd = _mm_and_si128(f.odd, KeepBefore(OddColumns(), col, rows_before));
  return end;
}

// The plane that scan j (phase kPhase of its round, -1 for one known at run
// time only) XORs into: PlaneOfScan(j / 2) of the colour it reaches. Scans
// 4i + 2 and 4i + 3 share a plane: asked as the same sum, its index is
// worked out once a round (GCC could not tell the two sums equal).
template <int kPhase>
VORLENT_SIMD int BoardPlaneOfScan(std::int32_t j) {
  return PlaneOfScan((kPhase == 3 ? j - 1 : j) >> 1);
}

// The chessboard as a layout of RunWave. Scan j's cells are j steps from the
// target, so even scans run from the target's colour into the near one; scan
// j XORs into plane PlaneOfScan(j / 2) of the colour it reaches.
template <bool kTargetWhite, bool kEnd, bool kTall>
struct Board {
  static constexpr bool kEnding = kEnd;
  static constexpr bool kToNear = kTargetWhite;         // Neighbours<kFromWhite> of the target's colour
  static constexpr int kTarget = kTargetWhite ? 0 : 1;  // the target's colour in [white, black]
  static constexpr int kNear = 1 - kTarget;

  const WaveTrace& in;
  Colour f, target_u, near_u;
  // Read from memory where needed: held in registers through the scans
  // they would push the scan's own values into spills.
  const Colour &target_start, &near_start, &target_end, &near_end;
  Colour target0, near0;  // plane 0 of each colour, in registers
  // The others apart: a plane picked at run time would keep every member out
  // of registers.
  Colour (&target_planes)[kBoardPlanes];
  Colour (&near_planes)[kBoardPlanes];

  VORLENT_SIMD Board(const WaveTrace& wave, const Colour& start, const Colour (&u)[2], const Colour (&ending)[2],
                     Colour (&planes)[2][kBoardPlanes])
      : in(wave),
        f(start),
        target_u(u[kTarget]),
        near_u(u[kNear]),
        target_start(u[kTarget]),
        near_start(u[kNear]),
        target_end(ending[kTarget]),
        near_end(ending[kNear]),
        target_planes(planes[0]),
        near_planes(planes[1]) {
    target0 = near0 = ZeroColour();
    for (int k = 1; k < kBoardPlanes; ++k) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(&target_planes[k]), _mm256_setzero_si256());
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(&near_planes[k]), _mm256_setzero_si256());
    }
  }

  template <int kPhase>
  VORLENT_SIMD void Scan(std::int32_t j) {
    const bool to_near = kPhase >= 0 ? kPhase % 2 == 0 : j % 2 == 0;
    const int k = BoardPlaneOfScan<kPhase>(j);
    if constexpr (kPhase == 0) {
      ScanInto<true, kToNear>(f, near_u, near0);
    } else if constexpr (kPhase == 1) {
      ScanInto<false, !kToNear>(f, target_u, target0);
    } else if constexpr (kPhase == 2) {
      ScanInto<true, kToNear>(f, near_u, near_planes[k]);
    } else if constexpr (kPhase == 3) {
      ScanInto<false, !kToNear>(f, target_u, target_planes[k]);
    } else if (to_near && k == 0) {
      ScanInto<true, kToNear>(f, near_u, near0);
    } else if (to_near) {
      ScanInto<true, kToNear>(f, near_u, near_planes[k]);
    } else if (k == 0) {
      ScanInto<false, !kToNear>(f, target_u, target0);
    } else {
      ScanInto<false, !kToNear>(f, target_u, target_planes[k]);
    }
  }

  template <int kPhase>
  VORLENT_SIMD bool Ends(std::int32_t j) const {
    const bool from_target = kPhase >= 0 ? kPhase % 2 == 0 : j % 2 == 0;
    return EndsHere<kEnding>(f, from_target ? target_end : near_end);
  }
  VORLENT_SIMD bool Empty() const { return VORLENT_SET::Empty(f); }

  VORLENT_SIMD WaveEnd CutAtFirstEnd(std::int32_t j) {
    const bool black = (j % 2 == 0) != kTargetWhite;
    return VORLENT_SET::CutAtFirstEnd(f, j % 2 == 0 ? target_end : near_end, black, j);
  }

  VORLENT_SIMD void Write(std::int32_t j) {
    target_planes[0] = target0;
    near_planes[0] = near0;
    const Colour target_reached{_mm_andnot_si128(target_u.even, target_start.even),
                                _mm_andnot_si128(target_u.odd, target_start.odd)};
    const Colour near_reached{_mm_andnot_si128(near_u.even, near_start.even),
                              _mm_andnot_si128(near_u.odd, near_start.odd)};
    const int used = PlanesFor((j >> 1) + 1);
    WriteChessboard<kTargetWhite, kTall>(in.grid, target_planes, near_planes, used, target_reached, near_reached);
  }
};

template <bool kTargetWhite, bool kEnding, bool kTall>
__attribute__((target(VORLENT_SET_TARGET), aligned(64))) WaveEnd Run(const WaveTrace& wave, const Colour& start,
                                                                     const Colour (&u)[2], const Colour (&ending)[2]) {
  Colour planes[2][kBoardPlanes];
  Board<kTargetWhite, kEnding, kTall> board(wave, start, u, ending, planes);
  return RunWave(board, kMaxScans);
}

// Two traces side by side, toward one target: trace A in the low 128-bit
// halves of each register, trace B in the high ones. Every operation of a
// scan works within the halves, so each trace scans as it would alone; a
// trace that ends is cut at its own first ending cell and then keeps no
// cells, while the other goes on.
struct Colour2 {
  __m256i even;
  __m256i odd;
};

VORLENT_SIMD Colour2 Join(const Colour& a, const Colour& b) {
  return {_mm256_set_m128i(b.even, a.even), _mm256_set_m128i(b.odd, a.odd)};
}
VORLENT_SIMD Colour Half(const Colour2& x, int lane) {
  if (lane == 0) return {_mm256_castsi256_si128(x.even), _mm256_castsi256_si128(x.odd)};
  return {_mm256_extracti128_si256(x.even, 1), _mm256_extracti128_si256(x.odd, 1)};
}
VORLENT_SIMD Colour2 And2(const Colour2& a, const Colour2& b) {
  return {_mm256_and_si256(a.even, b.even), _mm256_and_si256(a.odd, b.odd)};
}

// Neighbours, Reach and ScanInto of both traces at once.
template <bool kFromWhite>
VORLENT_SIMD Colour2 Neighbours2(const Colour2& f) {
  const __m256i both = _mm256_or_si256(f.even, f.odd);
  const __m256i zero = _mm256_setzero_si256();
  if constexpr (kFromWhite) {
    return {_mm256_or_si256(both, _mm256_or_si256(_mm256_avg_epu8(f.even, zero), _mm256_slli_si256(f.odd, 1))),
            _mm256_or_si256(both, _mm256_or_si256(_mm256_add_epi8(f.odd, f.odd), _mm256_srli_si256(f.even, 1)))};
  } else {
    return {_mm256_or_si256(both, _mm256_or_si256(_mm256_add_epi8(f.even, f.even), _mm256_slli_si256(f.odd, 1))),
            _mm256_or_si256(both, _mm256_or_si256(_mm256_avg_epu8(f.odd, zero), _mm256_srli_si256(f.even, 1)))};
  }
}

template <bool kAfter, bool kFromWhite>
VORLENT_SIMD void ScanInto2(Colour2& f, Colour2& u, Colour2& plane) {
  const Colour2 x = Neighbours2<kFromWhite>(f);
  if constexpr (!kAfter) {
    plane.even = _mm256_xor_si256(plane.even, u.even);
    plane.odd = _mm256_xor_si256(plane.odd, u.odd);
  }
  f.even = _mm256_and_si256(x.even, u.even);
  f.odd = _mm256_and_si256(x.odd, u.odd);
  u.even = _mm256_andnot_si256(x.even, u.even);
  u.odd = _mm256_andnot_si256(x.odd, u.odd);
  if constexpr (kAfter) {
    plane.even = _mm256_xor_si256(plane.even, u.even);
    plane.odd = _mm256_xor_si256(plane.odd, u.odd);
  }
}

template <bool kTargetWhite, bool kEnding>
struct PairBoard {
  static constexpr bool kToNear = kTargetWhite;

  Colour2 f, target_u, near_u;
  const Colour2 &target_start, &near_start, &target_end, &near_end;
  Colour2 target0, near0;
  // Planes 1 and up where the writers read them: kept in memory through the
  // scans in any case, they need no copy at the end.
  using Plane = std::uint8_t[2][16 * kMostLanes];
  Plane (&target_planes)[kChessboardPlanes];
  Plane (&near_planes)[kChessboardPlanes];
  __m256i live = _mm256_set1_epi8(-1);  // the halves of the traces still running
  WaveEnd end[2];

  VORLENT_SIMD PairBoard(const Colour2& start, const Colour2 (&u)[2], const Colour2 (&ending)[2],
                         ChessboardPairOut& out)
      : f(start),
        target_u(u[kTargetWhite ? 0 : 1]),
        near_u(u[kTargetWhite ? 1 : 0]),
        target_start(u[kTargetWhite ? 0 : 1]),
        near_start(u[kTargetWhite ? 1 : 0]),
        target_end(ending[kTargetWhite ? 0 : 1]),
        near_end(ending[kTargetWhite ? 1 : 0]),
        target_planes(out.target_planes),
        near_planes(out.near_planes) {
    const __m256i zero = _mm256_setzero_si256();
    target0 = near0 = {zero, zero};
    for (int k = 1; k < kBoardPlanes; ++k) {
      StorePlane(target_planes[k], target0);
      StorePlane(near_planes[k], near0);
    }
  }

  VORLENT_SIMD static Colour2 LoadPlane(const Plane& p) {
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(p[0])),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(p[1]))};
  }
  VORLENT_SIMD static void StorePlane(Plane& p, const Colour2& c) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p[0]), c.even);
    _mm256_store_si256(reinterpret_cast<__m256i*>(p[1]), c.odd);
  }
  template <bool kAfter, bool kFromWhite>
  VORLENT_SIMD void ScanIntoPlane(Colour2& u, Plane& p) {
    Colour2 plane = LoadPlane(p);
    ScanInto2<kAfter, kFromWhite>(f, u, plane);
    StorePlane(p, plane);
  }

  template <int kPhase>
  VORLENT_SIMD void Scan(std::int32_t j) {
    const bool to_near = kPhase >= 0 ? kPhase % 2 == 0 : j % 2 == 0;
    const int k = BoardPlaneOfScan<kPhase>(j);
    if constexpr (kPhase == 0) {
      ScanInto2<true, kToNear>(f, near_u, near0);
    } else if constexpr (kPhase == 1) {
      ScanInto2<false, !kToNear>(f, target_u, target0);
    } else if constexpr (kPhase == 2) {
      ScanIntoPlane<true, kToNear>(near_u, near_planes[k]);
    } else if constexpr (kPhase == 3) {
      ScanIntoPlane<false, !kToNear>(target_u, target_planes[k]);
    } else if (to_near && k == 0) {
      ScanInto2<true, kToNear>(f, near_u, near0);
    } else if (to_near) {
      ScanIntoPlane<true, kToNear>(near_u, near_planes[k]);
    } else if (k == 0) {
      ScanInto2<false, !kToNear>(f, target_u, target0);
    } else {
      ScanIntoPlane<false, !kToNear>(target_u, target_planes[k]);
    }
  }

  // Runs scan j; false once both traces have ended. A trace whose cells meet
  // an ending cell is cut before its first one, runs the scan, and then
  // keeps no cells.
  template <int kPhase>
  VORLENT_SIMD bool Step(std::int32_t j) {
    if constexpr (kEnding) {
      const bool from_target = kPhase >= 0 ? kPhase % 2 == 0 : j % 2 == 0;
      const Colour2& ending = from_target ? target_end : near_end;
      const Colour2 hit = And2(f, ending);
      const __m256i any = _mm256_or_si256(hit.even, hit.odd);
      if (!_mm256_testz_si256(any, any)) {
        const bool black = (j % 2 == 0) != kTargetWhite;
        Colour lanes[2] = {Half(f, 0), Half(f, 1)};
        __m256i ended = _mm256_setzero_si256();
        for (int lane = 0; lane < 2; ++lane) {
          const Colour lane_hit = Half(hit, lane);
          if (_mm_testz_si128(_mm_or_si128(lane_hit.even, lane_hit.odd), _mm_or_si128(lane_hit.even, lane_hit.odd)))
            continue;
          end[lane] = VORLENT_SET::CutAtFirstEnd(lanes[lane], Half(ending, lane), black, j);
          const __m128i ones = _mm_set1_epi8(-1);
          ended = lane == 0 ? _mm256_set_m128i(_mm256_extracti128_si256(ended, 1), ones)
                            : _mm256_set_m128i(ones, _mm256_castsi256_si128(ended));
        }
        f = Join(lanes[0], lanes[1]);
        Scan<kPhase>(j);
        live = _mm256_andnot_si256(ended, live);
        f = {_mm256_and_si256(f.even, live), _mm256_and_si256(f.odd, live)};
        return !_mm256_testz_si256(live, live);
      }
    }
    Scan<kPhase>(j);
    return true;
  }

  VORLENT_SIMD bool Empty() const {
    const __m256i any = _mm256_or_si256(f.even, f.odd);
    return _mm256_testz_si256(any, any) != 0;
  }

  VORLENT_SIMD void Run() {
    bool going = true;
    std::int32_t j = 0;
    while (going && j + 4 <= kMaxScans) {
      going = Step<0>(j) && Step<1>(j + 1) && Step<2>(j + 2) && Step<3>(j + 3) && !Empty();
      j += 4;
    }
    for (; going && j < kMaxScans; ++j) going = Step<-1>(j) && !Empty();
  }

  VORLENT_SIMD void Store(ChessboardPairOut& out) const {
    const auto put =
        [](std::uint8_t(&to)[2][16 * kMostLanes], const Colour2& c) __attribute__((target(VORLENT_SET_TARGET))) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(to[0]), c.even);
      _mm256_store_si256(reinterpret_cast<__m256i*>(to[1]), c.odd);
    };
    put(out.target_planes[0], target0);
    put(out.near_planes[0], near0);
    put(out.target_reached,
        {_mm256_andnot_si256(target_u.even, target_start.even), _mm256_andnot_si256(target_u.odd, target_start.odd)});
    put(out.near_reached,
        {_mm256_andnot_si256(near_u.even, near_start.even), _mm256_andnot_si256(near_u.odd, near_start.odd)});
    out.end[0] = end[0];
    out.end[1] = end[1];
  }
};

template <bool kTargetWhite, bool kEnding>
__attribute__((target(VORLENT_SET_TARGET), aligned(64))) void RunPair(const Colour2& start, const Colour2 (&u)[2],
                                                                      const Colour2 (&ending)[2],
                                                                      ChessboardPairOut& out) {
  PairBoard<kTargetWhite, kEnding> board(start, u, ending, out);
  board.Run();
  board.Store(out);
}

// The start of one trace: its unreached cells and its ending cells, by
// colour; whether any cell ends a scan.
VORLENT_SIMD bool StartOf(const WaveTrace& w, const Colour (&target)[2], Colour (&u)[2], Colour (&ending)[2]) {
  const ChessboardMasks& m = w.masks->chessboard;
  const Colour tank[2] = {CellOf(w.tank_col, w.tank_row, 0), CellOf(w.tank_col, w.tank_row, 1)};
  __m128i any_ending = _mm_setzero_si128();
  for (int c = 0; c < 2; ++c) {
    const Colour open = LoadColour(m.open[c]);
    u[c] = {_mm_andnot_si128(_mm_or_si128(tank[c].even, target[c].even), open.even),
            _mm_andnot_si128(_mm_or_si128(tank[c].odd, target[c].odd), open.odd)};
    // The open cells beside the tank, of the other colour: only an open cell
    // is ever in a scan, so a wall beside the tank ends none.
    const Colour beside = c == 0 ? Neighbours<false>(tank[1]) : Neighbours<true>(tank[0]);
    ending[c] = {_mm_or_si128(_mm_and_si128(beside.even, open.even), Load(m.edge[c][0])),
                 _mm_or_si128(_mm_and_si128(beside.odd, open.odd), Load(m.edge[c][1]))};
    any_ending = _mm_or_si128(any_ending, _mm_or_si128(ending[c].even, ending[c].odd));
  }
  return _mm_testz_si128(any_ending, any_ending) == 0;
}

#if VORLENT_SET_GFNI
// Four traces side by side in 512-bit registers, trace i in 128-bit part i,
// as the pair does in two halves: only on a CPU with AVX-512BW as well.
#define VORLENT_QUAD __attribute__((target("avx2,gfni,avx512f,avx512bw"), always_inline)) inline
#define VORLENT_QUAD_TARGET "avx2,gfni,avx512f,avx512bw"

struct Colour4 {
  __m512i even;
  __m512i odd;
};

VORLENT_QUAD __m512i Join4(const __m128i (&x)[4]) {
  __m512i v = _mm512_zextsi128_si512(x[0]);
  v = _mm512_inserti32x4(v, x[1], 1);
  v = _mm512_inserti32x4(v, x[2], 2);
  return _mm512_inserti32x4(v, x[3], 3);
}
// Through memory: only a scan that ends a trace takes the parts apart.
VORLENT_QUAD __m128i Part(__m512i x, int lane) {
  alignas(64) std::uint8_t bytes[64];
  _mm512_store_si512(bytes, x);
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 16 * lane));
}
VORLENT_QUAD Colour PartOf(const Colour4& x, int lane) { return {Part(x.even, lane), Part(x.odd, lane)}; }
VORLENT_QUAD bool Zero4(__m512i x) { return _mm512_test_epi64_mask(x, x) == 0; }

template <bool kAfter, bool kFromWhite>
VORLENT_QUAD void ScanInto4(Colour4& f, Colour4& u, Colour4& plane) {
  const __m512i both = (f.even | f.odd);
  const __m512i zero = _mm512_setzero_si512();
  Colour4 x;
  if constexpr (kFromWhite) {
    x = {(both | (_mm512_avg_epu8(f.even, zero) | _mm512_bslli_epi128(f.odd, 1))),
         (both | (_mm512_add_epi8(f.odd, f.odd) | _mm512_bsrli_epi128(f.even, 1)))};
  } else {
    x = {(both | (_mm512_add_epi8(f.even, f.even) | _mm512_bslli_epi128(f.odd, 1))),
         (both | (_mm512_avg_epu8(f.odd, zero) | _mm512_bsrli_epi128(f.even, 1)))};
  }
  if constexpr (!kAfter) {
    plane.even = (plane.even ^ u.even);
    plane.odd = (plane.odd ^ u.odd);
  }
  f.even = (x.even & u.even);
  f.odd = (x.odd & u.odd);
  u.even = (~x.even & u.even);
  u.odd = (~x.odd & u.odd);
  if constexpr (kAfter) {
    plane.even = (plane.even ^ u.even);
    plane.odd = (plane.odd ^ u.odd);
  }
}

template <bool kTargetWhite, bool kEnding>
struct QuadBoard {
  static constexpr bool kToNear = kTargetWhite;

  Colour4 f, target_u, near_u;
  const Colour4 &target_start, &near_start, &target_end, &near_end;
  Colour4 target0, near0;
  Colour4 (&target_planes)[kBoardPlanes];
  Colour4 (&near_planes)[kBoardPlanes];
  __mmask8 live = 0xFF;  // the 64-bit words of the traces still running
  WaveEnd end[4];

  VORLENT_QUAD QuadBoard(const Colour4& start, const Colour4 (&u)[2], const Colour4 (&ending)[2],
                         Colour4 (&planes)[2][kBoardPlanes])
      : f(start),
        target_u(u[kTargetWhite ? 0 : 1]),
        near_u(u[kTargetWhite ? 1 : 0]),
        target_start(u[kTargetWhite ? 0 : 1]),
        near_start(u[kTargetWhite ? 1 : 0]),
        target_end(ending[kTargetWhite ? 0 : 1]),
        near_end(ending[kTargetWhite ? 1 : 0]),
        target_planes(planes[0]),
        near_planes(planes[1]) {
    const __m512i zero = _mm512_setzero_si512();
    target0 = near0 = {zero, zero};
    for (int k = 1; k < kBoardPlanes; ++k) target_planes[k] = near_planes[k] = {zero, zero};
  }

  template <int kPhase>
  VORLENT_QUAD void Scan(std::int32_t j) {
    const bool to_near = kPhase >= 0 ? kPhase % 2 == 0 : j % 2 == 0;
    const int k = BoardPlaneOfScan<kPhase>(j);
    if constexpr (kPhase == 0) {
      ScanInto4<true, kToNear>(f, near_u, near0);
    } else if constexpr (kPhase == 1) {
      ScanInto4<false, !kToNear>(f, target_u, target0);
    } else if constexpr (kPhase == 2) {
      ScanInto4<true, kToNear>(f, near_u, near_planes[k]);
    } else if constexpr (kPhase == 3) {
      ScanInto4<false, !kToNear>(f, target_u, target_planes[k]);
    } else if (to_near && k == 0) {
      ScanInto4<true, kToNear>(f, near_u, near0);
    } else if (to_near) {
      ScanInto4<true, kToNear>(f, near_u, near_planes[k]);
    } else if (k == 0) {
      ScanInto4<false, !kToNear>(f, target_u, target0);
    } else {
      ScanInto4<false, !kToNear>(f, target_u, target_planes[k]);
    }
  }

  // As PairBoard::Step, for four traces.
  template <int kPhase>
  VORLENT_QUAD bool Step(std::int32_t j) {
    if constexpr (kEnding) {
      const bool from_target = kPhase >= 0 ? kPhase % 2 == 0 : j % 2 == 0;
      const Colour4& ending = from_target ? target_end : near_end;
      const __m512i hit_even = (f.even & ending.even);
      const __m512i hit_odd = (f.odd & ending.odd);
      const __mmask8 hit = _mm512_test_epi64_mask((hit_even | hit_odd), (hit_even | hit_odd));
      if (hit != 0) {
        const bool black = (j % 2 == 0) != kTargetWhite;
        __m128i even[4], odd[4];
        __mmask8 ended = 0;
        for (int lane = 0; lane < 4; ++lane) {
          Colour cells = PartOf(f, lane);
          if ((hit >> (2 * lane) & 3) != 0) {
            end[lane] = VORLENT_SET::CutAtFirstEnd(cells, PartOf(ending, lane), black, j);
            ended = static_cast<__mmask8>(ended | (3u << (2 * lane)));
          }
          even[lane] = cells.even;
          odd[lane] = cells.odd;
        }
        f = {Join4(even), Join4(odd)};
        Scan<kPhase>(j);
        live = static_cast<__mmask8>(live & ~ended);
        f = {_mm512_maskz_mov_epi64(live, f.even), _mm512_maskz_mov_epi64(live, f.odd)};
        return live != 0;
      }
    }
    Scan<kPhase>(j);
    return true;
  }

  VORLENT_QUAD bool Empty() const { return Zero4((f.even | f.odd)); }

  VORLENT_QUAD void Run() {
    bool going = true;
    std::int32_t j = 0;
    while (going && j + 4 <= kMaxScans) {
      going = Step<0>(j) && Step<1>(j + 1) && Step<2>(j + 2) && Step<3>(j + 3) && !Empty();
      j += 4;
    }
    for (; going && j < kMaxScans; ++j) going = Step<-1>(j) && !Empty();
  }

  VORLENT_QUAD static void Put(std::uint8_t (&to)[2][16 * kMostLanes], const Colour4& c) {
    _mm512_store_si512(reinterpret_cast<__m512i*>(to[0]), c.even);
    _mm512_store_si512(reinterpret_cast<__m512i*>(to[1]), c.odd);
  }
  VORLENT_QUAD void Store(ChessboardPairOut& out) const {
    Put(out.target_planes[0], target0);
    Put(out.near_planes[0], near0);
    for (int k = 1; k < kBoardPlanes; ++k) {
      Put(out.target_planes[k], target_planes[k]);
      Put(out.near_planes[k], near_planes[k]);
    }
    Put(out.target_reached, {(~target_u.even & target_start.even), (~target_u.odd & target_start.odd)});
    Put(out.near_reached, {(~near_u.even & near_start.even), (~near_u.odd & near_start.odd)});
    for (int lane = 0; lane < 4; ++lane) out.end[lane] = end[lane];
  }
};

template <bool kTargetWhite, bool kEnding>
__attribute__((target(VORLENT_QUAD_TARGET), aligned(64))) void RunQuad(const Colour4& start, const Colour4 (&u)[2],
                                                                       const Colour4 (&ending)[2],
                                                                       ChessboardPairOut& out) {
  Colour4 planes[2][kBoardPlanes];
  QuadBoard<kTargetWhite, kEnding> board(start, u, ending, planes);
  board.Run();
  board.Store(out);
}
#endif

template <bool kTall>
VORLENT_SIMD WaveEnd BoardWave(const WaveTrace& w) {
  const int target_colour = (w.target_col + w.target_row) & 1;
  const Colour target[2] = {CellOf(w.target_col, w.target_row, 0), CellOf(w.target_col, w.target_row, 1)};
  Colour u[2], ending[2];
  const bool ending_open = StartOf(w, target, u, ending);
  const Colour& f = target[target_colour];
  if (target_colour == 0) {
    return ending_open ? Run<true, true, kTall>(w, f, u, ending) : Run<true, false, kTall>(w, f, u, ending);
  }
  return ending_open ? Run<false, true, kTall>(w, f, u, ending) : Run<false, false, kTall>(w, f, u, ending);
}

}  // namespace

// A function for each board height: in one, the compiler left some of the
// scan loops out of line, which slowed the 15 rows' traces by 2 to 13%.
__attribute__((target(VORLENT_SET_TARGET))) WaveEnd ChessboardWave(const WaveTrace& w) { return BoardWave<false>(w); }
__attribute__((target(VORLENT_SET_TARGET))) WaveEnd ChessboardWaveTall(const WaveTrace& w) {
  return BoardWave<true>(w);
}

__attribute__((target(VORLENT_SET_TARGET))) void ChessboardPair(const WaveTrace (&w)[2], ChessboardPairOut& out) {
  // The target's cells are the same for both traces.
  const int target_colour = (w[0].target_col + w[0].target_row) & 1;
  const Colour target[2] = {CellOf(w[0].target_col, w[0].target_row, 0), CellOf(w[0].target_col, w[0].target_row, 1)};
  Colour u[2][2], ending[2][2];
  const bool a = StartOf(w[0], target, u[0], ending[0]);
  const bool b = StartOf(w[1], target, u[1], ending[1]);
  const Colour2 both_u[2] = {Join(u[0][0], u[1][0]), Join(u[0][1], u[1][1])};
  const Colour2 both_ending[2] = {Join(ending[0][0], ending[1][0]), Join(ending[0][1], ending[1][1])};
  const Colour2 f = Join(target[target_colour], target[target_colour]);
  out.end[0] = out.end[1] = WaveEnd{};
  if (target_colour == 0) {
    a || b ? RunPair<true, true>(f, both_u, both_ending, out) : RunPair<true, false>(f, both_u, both_ending, out);
  } else {
    a || b ? RunPair<false, true>(f, both_u, both_ending, out) : RunPair<false, false>(f, both_u, both_ending, out);
  }
}

#if VORLENT_SET_GFNI
__attribute__((target(VORLENT_QUAD_TARGET))) void ChessboardQuad(const WaveTrace (&w)[4], ChessboardPairOut& out) {
  const int target_colour = (w[0].target_col + w[0].target_row) & 1;
  const Colour target[2] = {CellOf(w[0].target_col, w[0].target_row, 0), CellOf(w[0].target_col, w[0].target_row, 1)};
  Colour u[4][2], ending[4][2];
  bool any_ending = false;
  for (int lane = 0; lane < 4; ++lane) any_ending |= StartOf(w[lane], target, u[lane], ending[lane]);
  const auto join = [&](Colour(&c)[4][2], int colour) __attribute__((target(VORLENT_QUAD_TARGET))) {
    const __m128i even[4] = {c[0][colour].even, c[1][colour].even, c[2][colour].even, c[3][colour].even};
    const __m128i odd[4] = {c[0][colour].odd, c[1][colour].odd, c[2][colour].odd, c[3][colour].odd};
    return Colour4{Join4(even), Join4(odd)};
  };
  const Colour4 all_u[2] = {join(u, 0), join(u, 1)};
  const Colour4 all_ending[2] = {join(ending, 0), join(ending, 1)};
  const Colour& start = target[target_colour];
  const __m128i start_even[4] = {start.even, start.even, start.even, start.even};
  const __m128i start_odd[4] = {start.odd, start.odd, start.odd, start.odd};
  const Colour4 f{Join4(start_even), Join4(start_odd)};
  for (WaveEnd& e : out.end) e = WaveEnd{};
  if (target_colour == 0) {
    any_ending ? RunQuad<true, true>(f, all_u, all_ending, out) : RunQuad<true, false>(f, all_u, all_ending, out);
  } else {
    any_ending ? RunQuad<false, true>(f, all_u, all_ending, out) : RunQuad<false, false>(f, all_u, all_ending, out);
  }
}
#undef VORLENT_QUAD
#undef VORLENT_QUAD_TARGET
#endif

// The grid of trace `lane` of a pair or a quad, for each board height,
// turning into bytes only the groups of four columns that the map has
// (kGroups of the board's eight).
template <bool kTall, int kGroups>
VORLENT_SIMD void WriteBoardLane(const WaveTrace& w, const ChessboardPairOut& out, int lane) {
  const auto half = [&](const std::uint8_t(&c)[2][16 * kMostLanes]) __attribute__((target(VORLENT_SET_TARGET))) {
    return Colour{_mm_load_si128(reinterpret_cast<const __m128i*>(c[0] + 16 * lane)),
                  _mm_load_si128(reinterpret_cast<const __m128i*>(c[1] + 16 * lane))};
  };
  Colour target_planes[kBoardPlanes], near_planes[kBoardPlanes];
  for (int k = 0; k < kBoardPlanes; ++k) {
    target_planes[k] = half(out.target_planes[k]);
    near_planes[k] = half(out.near_planes[k]);
  }
  const Colour target_reached = half(out.target_reached), near_reached = half(out.near_reached);
  // Planes past a trace's last scan hold no reached cell's bit.
  if (((w.target_col + w.target_row) & 1) == 0) {
    WriteChessboard<true, kTall, kGroups>(w.grid, target_planes, near_planes, kBoardPlanes, target_reached,
                                          near_reached);
  } else {
    WriteChessboard<false, kTall, kGroups>(w.grid, target_planes, near_planes, kBoardPlanes, target_reached,
                                           near_reached);
  }
}

// The writer for the map's width: 4, 6 or all 8 groups of four columns.
template <bool kTall>
VORLENT_SIMD void WriteBoardLaneOfWidth(const WaveTrace& w, const ChessboardPairOut& out, int lane) {
  const std::int32_t columns = w.masks->columns;
  if (columns <= 16) return WriteBoardLane<kTall, 4>(w, out, lane);
  if (columns <= 24) return WriteBoardLane<kTall, 6>(w, out, lane);
  WriteBoardLane<kTall, 8>(w, out, lane);
}

__attribute__((target(VORLENT_SET_TARGET))) void WriteChessboardLane(const WaveTrace& w, const ChessboardPairOut& out,
                                                                     int lane) {
  WriteBoardLaneOfWidth<false>(w, out, lane);
}
__attribute__((target(VORLENT_SET_TARGET))) void WriteChessboardLaneTall(const WaveTrace& w,
                                                                         const ChessboardPairOut& out, int lane) {
  WriteBoardLaneOfWidth<true>(w, out, lane);
}

}  // namespace vorlent::VORLENT_SET
