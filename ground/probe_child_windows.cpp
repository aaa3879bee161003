// The display probe on Windows, which needs no child.
#include "ground/probe_child.h"

namespace vorlent {

// Windows reaches its desktop without a variable, and the toolkit does not
// abort there: no child to try it in.
bool DisplayNamedByEnvironment() { return false; }

bool SucceedsInChild(const std::function<void()>&, std::chrono::milliseconds) { return true; }

}  // namespace vorlent
