// The inner step of the bit-parallel wave, shared by its portable and its
// AVX2 form. The wave keeps one bit per grid cell, bit i for the grid's byte
// i (column-major, stride MapHeight + 1), so that column-major order is the
// order of bit indices, the cells above and below are one bit away and the
// cells beside are a stride away. Row 0 of every column is never open, so a
// shift that carries a bit out of its column drops it.
#pragma once

#include <cstddef>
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

// A whole small map (kSmallWaveWords words at most in plain words,
// kSmallWideWords with AVX2, stride below 64) held in registers from the
// first scan on.
inline constexpr std::int32_t kSmallWaveWords = 8;
inline constexpr std::int32_t kSmallWideWords = 24;
// The grid's bytes, written as those of `marked` XOR a mask; `marked` may be
// the grid itself.
struct GridBytes {
  const std::uint8_t* marked;
  std::uint8_t* cells;
  std::size_t size;
};

struct SmallBitWave {
  std::uint64_t* f;              // the target's bit in; the last scan's cells out
  std::uint64_t* unreached;      // in and out
  std::uint64_t* const* planes;  // eight planes, set by the kernel (what they hold on entry is not read)
  const std::uint64_t* ending;   // cells that end a scan: far edges, beside the tank
  bool ending_open;              // some cell ends a scan
  std::int32_t words;            // at most kSmallWaveWords; for AVX2 a multiple of 4, at most kSmallWideWords
  std::int32_t stride;
  std::int32_t columns;    // MapWidth + 1
  std::int32_t scans;      // how many scans may run
  std::int32_t* expanded;  // out: how many scans were expanded whole, so no distance exceeds it
  // When set, a kernel may write every byte of the grid itself when no cell
  // ends the wave, and then says so in *wrote (planes, f and unreached are
  // then left as they are); otherwise the caller writes the distances.
  const GridBytes* grid = nullptr;
  bool* wrote = nullptr;
};

// Runs scans from 0 on: returns the first scan j whose cells include an
// ending cell (f holds the cells of scan j), or -1 when the wave ran empty
// or used up its scans.
using SmallBitWaveFn = std::int32_t(const SmallBitWave& wave);

// The grid's bytes of the words [lo, hi]: those of `marked`, with the
// distances of the reached cells, where `marked` holds 254; bit i of a word
// is byte i of its 64. `marked` may be the grid itself.
struct BitWaveDistances {
  const std::uint64_t* const* planes;  // eight planes, Gray-coded: scan j XORed into plane countr_zero(j + 1)
  const std::uint64_t* open;
  const std::uint64_t* unreached;
  const std::uint8_t* marked;
  std::uint8_t* cells;
  std::size_t size;  // bytes of the grid
  std::int32_t lo;
  std::int32_t hi;
  std::int32_t max_distance;  // no reached cell lies farther
};

// The plain forms. The small wave's grid holds the marked map (254 at the
// open cells); when no scan ends the trace (-1) the reached cells get their
// distances there too, and `unreached` and the planes are left spent. When a
// scan ends it, f, unreached and the planes are left as SmallBitWaveFn leaves
// them, and every plane holds its bits or zero.
BitWaveStepResult BitWaveStepPortable(const BitWaveStep& step);
std::int32_t SmallBitWavePortable(const SmallBitWave& wave, std::uint8_t* cells, std::size_t size);
void WriteDistancesPortable(const BitWaveDistances& d);

#if defined(__x86_64__)
// The step four words at a time; lo and hi + 1 are multiples of 4 and every
// array is 32-byte aligned at word 0. Only for a CPU with AVX2.
BitWaveStepResult BitWaveStepAvx2(const BitWaveStep& step);
std::int32_t SmallBitWaveAvx2(const SmallBitWave& wave);
// The small wave for a stride of 8, 16 or 32 bits, one column a lane.
std::int32_t SmallLaneWaveAvx2(const SmallBitWave& wave);
void WriteDistancesAvx2(const BitWaveDistances& d);
#endif

}  // namespace vorlent
