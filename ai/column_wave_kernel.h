// The inner loops of the column wave, shared by its portable and its AVX2
// form. The wave keeps one 64-bit word per grid column, bit y - 1 for row y
// (row 0 is never open, so rows 1..64 fit): the cells above and below are a
// shift by one inside the word and the cells beside are the neighbouring
// words. Column-major order is the order of words, then of bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlent {

struct ColumnWaveStep {
  std::uint64_t* next;       // the cells the scan sets
  const std::uint64_t* f;    // the scan's cells; read from f[lo - 1] to f[hi + 1]
  std::uint64_t* unreached;  // open cells not yet reached; loses `next`
  std::uint64_t* plane;      // gets `unreached` XORed in before it loses `next`
  std::int32_t lo;
  std::int32_t hi;
};

// Expands the frontier over the columns [lo, hi]; returns the OR of the
// words of `next`.
using ColumnWaveStepFn = std::uint64_t(const ColumnWaveStep& step);

// Four columns [at, at + 3] join the wave's range before a scan: their
// unreached cells (the open ones but the tank's and the target's), no
// frontier, and planes as if every earlier scan had XORed them in. The four
// columns before (or after) lie outside the range when zero_before (or
// zero_after) is set; their frontier words are cleared, so the step reads
// them as no frontier.
struct ColumnWaveEntry {
  std::uint64_t* unreached;
  std::uint64_t* const* planes;  // eight
  std::uint64_t* f;
  std::uint64_t* n;
  const std::uint64_t* open;
  std::uint64_t gray;  // Gray code of the scan: plane k gets the unreached cells where bit k is set
  std::int32_t at;
  std::int32_t marked_col[2];  // the tank's and the target's column, -1 for none
  std::uint64_t marked_bit[2];
  bool zero_before;
  bool zero_after;
};

using ColumnWaveEnterFn = void(const ColumnWaveEntry& e);

// The grid bytes of the columns [lo, hi] (rows 1..height, at grid offset
// col * (height + 1) + 1): those of `marked`, with the distances of the
// reached cells, where `marked` holds 254. Bytes of the grid outside those
// rows may be rewritten with the values of `marked`.
struct ColumnWaveDistances {
  const std::uint64_t* const* planes;  // eight planes, Gray-coded: scan j XORed into plane countr_zero(j + 1)
  const std::uint64_t* open;
  const std::uint64_t* unreached;
  const std::uint8_t* marked;
  std::uint8_t* cells;
  std::size_t size;  // bytes of the grid
  std::int32_t height;
  std::int32_t lo;
  std::int32_t hi;
  std::int32_t max_distance;  // no reached cell lies farther
};

using ColumnWaveWriteFn = void(const ColumnWaveDistances& d);

#if defined(__x86_64__)
// Four columns at a time; lo and hi + 1 are multiples of 4 and every array
// is 32-byte aligned at word 0. Only for a CPU with AVX2. The entry stores
// whole registers, so that the step's loads of them are forwarded from the
// stores (word stores made each entry stall).
std::uint64_t ColumnWaveStepAvx2(const ColumnWaveStep& step);
void EnterColumnsAvx2(const ColumnWaveEntry& e);
void WriteColumnDistancesAvx2(const ColumnWaveDistances& d);
#endif

}  // namespace vorlent
