// The inner step of the bit-parallel wave, shared by its portable and its
// AVX2 form. The wave keeps one bit per cell: column x is the lane of
// `lane_bits` bits at bit x * lane_bits of a string of 64-bit words, row y its
// bit y - 1, so that column-major order is the order of bit indices and the
// side neighbours of a cell are one bit and one lane away.
#pragma once

#include <cstdint>

namespace vorlent {

// Expands the frontier `f` over the words [lo, hi]: each word of `next` gets
// the unreached cells beside a frontier cell, the plane word gets the
// unreached mask XORed in before those cells leave it. Reads f[lo - 1] and
// f[hi + 1]. Returns the OR of the words written to `next`.
using BitWaveStepFn = std::uint64_t(std::uint64_t* next, const std::uint64_t* f, std::uint64_t* unreached,
                                    std::uint64_t* plane, std::int32_t lo, std::int32_t hi, std::int32_t lane_bits);

#if defined(__x86_64__)
// The step four words at a time; lo and hi + 1 are multiples of 4 and the
// words at lo are 32-byte aligned. Only for a CPU with AVX2.
std::uint64_t BitWaveStepAvx2(std::uint64_t* next, const std::uint64_t* f, std::uint64_t* unreached,
                              std::uint64_t* plane, std::int32_t lo, std::int32_t hi, std::int32_t lane_bits);
#endif

}  // namespace vorlent
