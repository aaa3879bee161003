// The inner step of the bit-parallel wave, shared by its portable and its
// AVX2 form. The wave keeps one bit per grid cell, bit i for the grid's byte
// i (column-major, stride MapHeight + 1), so that column-major order is the
// order of bit indices, the cells above and below are one bit away and the
// cells beside are a stride away. Row 0 of every column is never open, so a
// shift that carries a bit out of its column drops it.
#pragma once

#include <cstdint>

namespace vorlent {

struct BitWaveStep {
  std::uint64_t* next;        // the cells the scan sets
  const std::uint64_t* f;     // the scan's cells; read from f[lo - 2] to f[hi + 2]
  std::uint64_t* unreached;   // open cells not yet reached; loses `next`
  std::uint64_t* plane;       // gets `unreached` XORed in before it loses `next`
  const std::uint64_t* edge;  // cells of column MapWidth and row MapHeight
  std::int32_t lo;
  std::int32_t hi;
  std::int32_t stride;  // 1..65 bits
};

struct BitWaveStepResult {
  std::uint64_t any;      // OR of the words of `next`
  std::uint64_t at_edge;  // OR of `next` & `edge`
};

// Expands the frontier over the words [lo, hi].
using BitWaveStepFn = BitWaveStepResult(const BitWaveStep& step);

// A whole small map (kSmallWaveWords words at most, stride below 64) held
// in registers from the first scan on.
inline constexpr std::int32_t kSmallWaveWords = 8;
struct SmallBitWave {
  std::uint64_t* f;              // the target's bit in; the last scan's cells out
  std::uint64_t* unreached;      // in and out
  std::uint64_t* const* planes;  // eight planes, zero in
  const std::uint64_t* ending;   // cells that end a scan: far edges, beside the tank
  std::int32_t words;            // a multiple of 4, at most kSmallWaveWords
  std::int32_t stride;
  std::int32_t scans;  // how many scans may run
};

// Runs scans from 0 on: returns the first scan j whose cells include an
// ending cell (f holds the cells of scan j), or -1 when the wave ran empty
// or used up its scans.
using SmallBitWaveFn = std::int32_t(const SmallBitWave& wave);

#if defined(__x86_64__)
// The step four words at a time; lo and hi + 1 are multiples of 4 and every
// array is 32-byte aligned at word 0. Only for a CPU with AVX2.
BitWaveStepResult BitWaveStepAvx2(const BitWaveStep& step);
std::int32_t SmallBitWaveAvx2(const SmallBitWave& wave);
#endif

}  // namespace vorlent
