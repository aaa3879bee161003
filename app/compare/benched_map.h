// compare --run names the figures of each bench by the map it passed the
// bench, not by what the bench wrote of it: an older bench writes no
// digest, yet its figures are of the very map the newer one benched.
#pragma once

#include <string>

namespace vorlent {

// "NAME WxH DIGEST" of the map file at `path`, as a bench of this build
// names it in its summary; empty when the map does not load (the bench
// then says why).
std::string BenchedMapKey(const std::string& path);

}  // namespace vorlent
