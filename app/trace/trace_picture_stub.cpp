// The trace picture in a build without Qt: there is nothing to draw with.
#include "app/trace/trace_picture.h"

namespace vorlent {

bool TracePicturesAvailable() { return false; }

bool TracePictureFits(std::int32_t, std::int32_t, std::string&) { return true; }

bool SaveTracePicture(const ByteGrid&, const TracePictureInfo&, const std::string&, std::string& error) {
  error = kNoPictures;
  return false;
}

}  // namespace vorlent
