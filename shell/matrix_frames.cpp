#include "shell/matrix_frames.h"

#include <QColor>

namespace vorlent {

namespace {

// Frame 0's green level at (x, y): falling trails, one every other column,
// each with its own head row and length, bright at the head and fading above.
int BaseGreen(int x, int y) {
  if (x % 2 != 0) return 0;
  const int head = (x * 7 + 3) % kMatrixPeriod;
  const int length = 3 + (x * 5) % 6;
  const int behind = ((head - y) % kMatrixPeriod + kMatrixPeriod) % kMatrixPeriod;
  if (behind >= length) return 0;
  return 255 - behind * (190 / length);
}

}  // namespace

std::array<QImage, kMatrixFrames> MatrixFrames() {
  std::array<QImage, kMatrixFrames> frames;
  for (int index = 0; index < kMatrixFrames; ++index) {
    QImage image(kMatrixSize, kMatrixSize, QImage::Format_RGB32);
    const int shift = MatrixShift(index);
    for (int y = 0; y < kMatrixSize; ++y) {
      for (int x = 0; x < kMatrixSize; ++x) {
        image.setPixel(x, y, qRgb(0, BaseGreen(x, y - shift), 0));
      }
    }
    frames[index] = image;
  }
  return frames;
}

}  // namespace vorlent
