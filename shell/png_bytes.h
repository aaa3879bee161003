// A picture as the bytes of a PNG file. Qt's image writer does not report a
// failed write or close of the file it writes, so pictures are encoded in
// memory and written through the command line's checked output.
#pragma once

#include <string>

class QImage;

namespace vorlent {

// The PNG encoding of `image` into `png`; false when it cannot be encoded.
bool EncodePng(const QImage& image, std::string& png);

}  // namespace vorlent
