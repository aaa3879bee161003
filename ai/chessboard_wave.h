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
// a halving (bit 0 of those columns is row 0, never set), bit i - 1 up to i a
// doubling (bit 7 carried out is row 16, which does not exist); byte q - 1
// to q and q + 1 to q are byte shifts.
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

// The chessboard as a layout of RunWave. Scan j's cells are j steps from the
// target, so even scans run from the target's colour into the near one; scan
// j XORs into plane PlaneOfScan(j / 2) of the colour it reaches.
template <bool kTargetWhite, bool kEnd>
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
    const int k = PlaneOfScan(j >> 1);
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
    WriteChessboard<kTargetWhite>(in.grid, target_planes, near_planes, used, target_reached, near_reached);
  }
};

template <bool kTargetWhite, bool kEnding>
__attribute__((target(VORLENT_SET_TARGET), aligned(64))) WaveEnd Run(const WaveTrace& wave, const Colour& start,
                                                                     const Colour (&u)[2], const Colour (&ending)[2]) {
  Colour planes[2][kBoardPlanes];
  Board<kTargetWhite, kEnding> board(wave, start, u, ending, planes);
  return RunWave(board, kMaxScans);
}

}  // namespace

__attribute__((target(VORLENT_SET_TARGET))) WaveEnd ChessboardWave(const WaveTrace& w) {
  const ChessboardMasks& m = w.masks->chessboard;
  const int target_colour = (w.target_col + w.target_row) & 1;
  const Colour target[2] = {CellOf(w.target_col, w.target_row, 0), CellOf(w.target_col, w.target_row, 1)};
  const Colour tank[2] = {CellOf(w.tank_col, w.tank_row, 0), CellOf(w.tank_col, w.tank_row, 1)};
  Colour u[2], ending[2];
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
  const bool ending_open = _mm_testz_si128(any_ending, any_ending) == 0;
  const Colour& f = target[target_colour];
  if (target_colour == 0) return ending_open ? Run<true, true>(w, f, u, ending) : Run<true, false>(w, f, u, ending);
  return ending_open ? Run<false, true>(w, f, u, ending) : Run<false, false>(w, f, u, ending);
}

}  // namespace vorlent::VORLENT_SET
