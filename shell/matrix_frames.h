// The About window's animation: 32 frames of 32 x 32 pixels, green marks on
// black, each frame the previous one scrolled down by one or two pixel rows.
#pragma once

#include <QImage>
#include <array>

namespace vorlent {

inline constexpr int kMatrixFrames = 32;
inline constexpr int kMatrixSize = 32;  // pixels, square
// The pattern repeats every 16 rows, so steps of 1 and 2 rows in turn bring
// frame 31 back round to frame 0 (48 rows in all).
inline constexpr int kMatrixPeriod = 16;

// How far frame `index` (0..31) is scrolled against frame 0, in rows.
constexpr int MatrixShift(int index) { return (index / 2) * 3 + index % 2; }

// The 32 frames, drawn by the program itself.
std::array<QImage, kMatrixFrames> MatrixFrames();

}  // namespace vorlent
