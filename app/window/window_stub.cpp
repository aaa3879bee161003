// ai_test with no arguments in a build without Qt: no window to open.
#include <cstdio>

#include "app/cli/commands.h"
#include "app/cli/exit_status.h"
#include "app/window/display_probe.h"

namespace vorlent {

int WindowCommand(int, char**) {
  std::fputs("ai_test: this build has no main window.\n", stderr);
  std::fputs(kNoDisplayHint, stderr);
  return kExitBadArguments;
}

}  // namespace vorlent
