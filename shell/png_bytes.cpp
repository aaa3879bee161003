/*
 * Encodes into a private buffer and assigns `png` only once that has succeeded, so a failure
 * leaves the caller's string unchanged.
 */
#include "shell/png_bytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace vorlent {

bool EncodePng(const QImage& image, std::string& png) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  png.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

}  // namespace vorlent
