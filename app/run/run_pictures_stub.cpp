// The run's pictures in a build without Qt: there is nothing to draw with,
// and the command refuses the picture options before a run starts.
#include "app/run/run_pictures.h"

namespace vorlent {

bool RunPicturesAvailable() { return false; }

void RunPictures::Prepare() { error_ = kNoRunPictures; }
void RunPictures::AfterFrame(const World&, std::int32_t) {}
void RunPictures::Final(const World&, std::int32_t, const std::optional<RunFailure>&) {}

}  // namespace vorlent
