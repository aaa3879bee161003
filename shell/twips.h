// Window layouts are drawn up in twips, 15 to a pixel at 96 dots per inch.
#pragma once

#include <QColor>
#include <QRect>

namespace vorlent {

inline constexpr int kTwipsPerPixel = 15;

constexpr int Px(int twips) { return twips / kTwipsPerPixel; }

// A rectangle given as left, top, width, height in twips.
inline QRect TwipRect(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

// The colours the menu labels and their outlines share.
inline const QColor kButtonBack(0, 0, 128);
inline const QColor kButtonText(128, 128, 255);
inline const QColor kButtonOutline(0, 0, 64);

}  // namespace vorlent
