// The bit wave with one 64-bit word per column, for maps of 32 to 64 rows
// beyond the registers: bit r - 1 is row r (row 0 is never open), the cells
// above and below are a shift by one inside the word and the cells beside
// are the neighbouring words; column-major order is the order of words, then
// of bits. The words live in memory and only the columns near the wave are
// worked on: the range grows four columns (a register) at a time as the wave
// reaches its ends, and a column gets its masks when it joins the range.
#include "ai/bit_wave.h"

#define VORLENT_KERNEL "ai/columns_wave.h"
#include "ai/simd_sets.h"

namespace vorlent {

WaveEnd ColumnWaveAvx2(const WaveTrace& w) { return w.gfni ? gfni::ColumnWave(w) : avx2::ColumnWave(w); }

}  // namespace vorlent
