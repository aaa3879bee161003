// The bit wave of a map of 15 or 16 rows and up to 31 columns as a
// chessboard (see ChessboardMasks). Side-by-side cells differ in colour, so a scan's cells
// are all of one colour and the cells it sets all of the other: a scan
// expands one colour into the other, fifteen 128-bit operations whatever the
// map, four deep in their chain. In a column of white cells bit i is row
// 2i + c % 2; in a column of black cells row 2i + 1 - c % 2. The rows beside
// a cell are then its own bit and the bit above or below in the same column
// of the other colour, and the columns beside it the same bit one column
// over: the same byte of the other register and one byte over.
//
// Distances: the target's colour is reached at odd scans and holds even
// distances, the other ("near") colour at even scans and odd distances. Each
// colour keeps Gray-coded planes of its own scans: the t-th scan that reaches
// a colour XORs its unreached cells into plane countr_zero(t + 1). The near
// colour XORs after the scan's cells leave `unreached`, the target's before,
// so that a cell's planes hold b with distance 2b + 1 (near) or 2b (target's).
// Compiled without -mavx2; runs only after the CPU check, with GFNI where
// the CPU has it.
#include "ai/bit_wave.h"

#define VORLENT_KERNEL "ai/chessboard_wave.h"
#include "ai/simd_sets.h"

namespace vorlent {

WaveEnd ChessboardWaveAvx2(const WaveTrace& w) {
  if (w.masks->stride == kChessboardStride) return w.gfni ? gfni::ChessboardWave(w) : avx2::ChessboardWave(w);
  return w.gfni ? gfni::ChessboardWaveTall(w) : avx2::ChessboardWaveTall(w);
}

void ChessboardPairAvx2(const WaveTrace (&w)[2], ChessboardPairOut& out) {
  w[0].gfni ? gfni::ChessboardPair(w, out) : avx2::ChessboardPair(w, out);
}

void ChessboardQuadAvx512(const WaveTrace (&w)[4], ChessboardPairOut& out) { gfni::ChessboardQuad(w, out); }

void WriteChessboardLaneAvx2(const WaveTrace& w, const ChessboardPairOut& out, int lane) {
  if (w.masks->stride == kChessboardStride) {
    w.gfni ? gfni::WriteChessboardLane(w, out, lane) : avx2::WriteChessboardLane(w, out, lane);
  } else {
    w.gfni ? gfni::WriteChessboardLaneTall(w, out, lane) : avx2::WriteChessboardLaneTall(w, out, lane);
  }
}

}  // namespace vorlent
