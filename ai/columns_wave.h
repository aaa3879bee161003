// The column kernel's body, compiled once per instruction set by
// columns_avx2.cpp (simd_sets.h).
#include <bit>
#include <cstring>
#include <utility>

#include "ai/route_trace.h"
#include "ai/trace_start.h"

namespace vorlent::VORLENT_SET {

using namespace ::vorlent::simd;

namespace {

using Word = std::uint64_t;
constexpr std::int32_t kUnit = 4;  // columns per register

constexpr Word RowBit(std::int32_t row) { return Word{1} << (row - 1); }
VORLENT_SIMD __m256i LoadAligned(const Word* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
VORLENT_SIMD void StoreAligned(Word* p, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }

// Cell (col, row) in the words of `columns`.
VORLENT_SIMD __m256i Cell(__m256i columns, std::int32_t col, std::int32_t row) {
  return _mm256_and_si256(_mm256_cmpeq_epi64(columns, _mm256_set1_epi64x(col)),
                          _mm256_set1_epi64x(static_cast<long long>(RowBit(row))));
}

// Every scan is tested for an ending cell: the ending cells of a column are
// worked out as the range grows.
struct Columns {
  static constexpr bool kEnding = true;

  const WaveTrace& in;
  const WaveMasks& m;
  Word* f;  // the cells of the current scan
  Word* n;  // the cells it sets
  Word* unreached;
  Word* const* planes;  // in the masks: a member picked at run time would keep the others out of registers
  std::int32_t lo = 0;
  std::int32_t hi = -1;
  Word any = 0;                                   // OR of f's words
  std::int32_t beside_col[4] = {-1, -1, -1, -1};  // the tank's side neighbours: column and row bit
  Word beside_bit[4] = {};

  VORLENT_SIMD explicit Columns(const WaveTrace& wave)
      : in(wave),
        m(*wave.masks),
        f(m.column_work[0]),
        n(m.column_work[1]),
        unreached(m.column_work[2]),
        planes(m.column_work + 3) {
    for (int k = 0; k < 4; ++k) {
      if ((wave.sides >> k & 1) == 0) continue;
      beside_col[k] = wave.tank_col + kSideCol[k];
      beside_bit[k] = RowBit(wave.tank_row + kSideRow[k]);
    }
    const std::int32_t first = wave.target_col - wave.target_col % kUnit;
    Enter(first, 0);
    lo = first;
    hi = first + kUnit - 1;
    f[wave.target_col] = any = RowBit(wave.target_row);
    ExtendRange(0);
  }

  // Columns [a, a + kUnit) join the range before scan j: their unreached
  // cells (the open ones but the tank's and the target's), no frontier, and
  // planes as if every earlier scan had XORed them in. Whole registers, so
  // that the step's loads of them are forwarded from the stores.
  VORLENT_SIMD void Enter(std::int32_t a, std::int32_t j) {
    const __m256i columns = _mm256_add_epi64(_mm256_set1_epi64x(a), _mm256_setr_epi64x(0, 1, 2, 3));
    __m256i marked = Cell(columns, in.target_col, in.target_row);
    if (in.tank_col >= 0) marked = _mm256_or_si256(marked, Cell(columns, in.tank_col, in.tank_row));
    const __m256i u = _mm256_andnot_si256(marked, LoadAligned(m.column_open + a));
    const __m256i zero = _mm256_setzero_si256();
    StoreAligned(unreached + a, u);
    StoreAligned(f + a, zero);
    StoreAligned(n + a, zero);
    const Word gray = GrayCode(j);
    for (int k = 0; k < kPlanes; ++k) StoreAligned(planes[k] + a, (gray >> k & 1) != 0 ? u : zero);
    // The neighbouring registers outside the range read as no frontier.
    for (const std::int32_t b : {a - kUnit, a + kUnit}) {
      if (b >= lo && b <= hi) continue;
      StoreAligned(f + b, zero);
      StoreAligned(n + b, zero);
    }
  }

  // A frontier in an end column of the range sets cells beyond it.
  VORLENT_SIMD void ExtendRange(std::int32_t j) {
    if (f[lo] != 0 && lo > 0) {
      Enter(lo - kUnit, j);
      lo -= kUnit;
    }
    if (f[hi] != 0 && hi + 1 < m.column_words) {
      Enter(hi + 1, j);
      hi += kUnit;
    }
  }

  VORLENT_SIMD void Step(Word* __restrict plane) {
    // The columns beside are loads one word off. They span two stores of the
    // scan before, yet measured faster than shuffling them out of registers.
    __m256i reached_any = _mm256_setzero_si256();
    for (std::int32_t w = lo; w <= hi; w += kUnit) {
      const __m256i mid = LoadAligned(f + w);
      const __m256i spread =
          _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + w - 1)),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + w + 1))),
                          _mm256_or_si256(_mm256_slli_epi64(mid, 1), _mm256_srli_epi64(mid, 1)));
      const __m256i open = LoadAligned(unreached + w);
      const __m256i reached = _mm256_and_si256(spread, open);
      StoreAligned(plane + w, _mm256_xor_si256(LoadAligned(plane + w), open));
      StoreAligned(unreached + w, _mm256_andnot_si256(reached, open));
      StoreAligned(n + w, reached);
      reached_any = _mm256_or_si256(reached_any, reached);
    }
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(reached_any), _mm256_extracti128_si256(reached_any, 1));
    any = static_cast<Word>(_mm_cvtsi128_si64(half)) | static_cast<Word>(_mm_extract_epi64(half, 1));
  }

  template <int kPhase>
  VORLENT_SIMD void Scan(std::int32_t j) {
    Step(planes[PlaneOfScan(j)]);
    std::swap(f, n);
    if (any != 0 && j + 1 < kMaxScans) ExtendRange(j + 1);
  }

  // The cells of column w that end a scan: in row MapHeight, in column
  // MapWidth, or beside the tank.
  VORLENT_SIMD Word EndingCells(std::int32_t w) const {
    Word ending = w == m.width ? ~Word{0} : RowBit(m.height);
    for (int k = 0; k < 4; ++k) ending |= beside_col[k] == w ? beside_bit[k] : 0;
    return ending;
  }

  template <int kPhase>
  VORLENT_SIMD bool Ends(std::int32_t) const {
    if ((any & RowBit(m.height)) != 0) return true;
    if (m.width >= lo && m.width <= hi && f[m.width] != 0) return true;
    for (int k = 0; k < 4; ++k) {
      const std::int32_t w = beside_col[k];
      if (w >= lo && w <= hi && (f[w] & beside_bit[k]) != 0) return true;
    }
    return false;
  }
  VORLENT_SIMD bool Empty() const { return any == 0; }

  VORLENT_SIMD WaveEnd CutAtFirstEnd(std::int32_t j) {
    WaveEnd end{j, -1, 0};
    for (std::int32_t w = lo; w <= hi; ++w) {
      if (end.col >= 0) {
        f[w] = 0;
        continue;
      }
      const Word ending = f[w] & EndingCells(w);
      if (ending == 0) continue;
      end.col = w;
      end.row = std::countr_zero(ending) + 1;
      f[w] &= (ending & (~ending + 1)) - 1;
    }
    return end;
  }

  VORLENT_SIMD void Write(std::int32_t j) {
    const int used = PlanesFor(j + 1);
    WriteColumns(in.grid, m, lo, hi, unreached, planes, used);
  }
};

__attribute__((target(VORLENT_SET_TARGET))) WaveEnd Run(const WaveTrace& wave) {
  Columns columns(wave);
  return RunWave(columns, kMaxScans);
}

}  // namespace

__attribute__((target(VORLENT_SET_TARGET))) WaveEnd ColumnWave(const WaveTrace& wave) { return Run(wave); }

}  // namespace vorlent::VORLENT_SET
