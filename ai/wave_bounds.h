// The map sizes each form of a trace takes, in one place: ChooseTraceForm
// decides with them, and the set-up and the kernels size their words by them.
#pragma once

#include <cstdint>

namespace vorlent::bounds {

// Narrower maps, and maps of fewer cells, run the frontier tracer: its wave
// has few cells there, while a bit wave pays its set-up and a whole map's
// words for every scan.
inline constexpr std::int32_t kMinBitWaveSide = 5;
inline constexpr std::int64_t kMinBitWaveCells = 72;
// A map held in AVX2 registers for its whole trace: 24 words of 64 bits,
// with fewer than 64 rows to a column.
inline constexpr std::int32_t kRegisterWords = 24;
inline constexpr std::int64_t kMaxRegisterCells = std::int64_t{kRegisterWords} * 64;
inline constexpr std::int32_t kMaxRegisterStride = 63;
// The chessboard: 15 rows (a stride of 16) or 16 rows (17, whose grid row 0
// it leaves out) and at most 32 grid columns.
inline constexpr std::int32_t kChessboardStride = 16;
inline constexpr std::int32_t kChessboardColumns = 32;
// The word-per-column wave beats the frontier tracer from half-full words.
inline constexpr std::int32_t kMinColumnRows = 32;
inline constexpr std::int32_t kMaxColumnRows = 64;
// Without AVX2: columns of 16 or 32 bits in 64-bit words, 256 to 512 grid
// cells (four to eight words); smaller maps weigh the set-up more, and other
// heights lose against the frontier tracer.
inline constexpr std::int64_t kMinPlainCells = 256;
inline constexpr std::int64_t kMaxPlainCells = 8 * 64;

constexpr bool IsChessboardStride(std::int32_t stride) {
  return stride == kChessboardStride || stride == kChessboardStride + 1;
}
constexpr bool IsLaneStride(std::int32_t stride) { return stride == 8 || stride == 16 || stride == 32; }
constexpr bool IsColumnHeight(std::int32_t height) { return height >= kMinColumnRows && height <= kMaxColumnRows; }

}  // namespace vorlent::bounds
