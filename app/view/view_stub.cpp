// ai_test view in a build without Qt: no window to show the world in.
#include <cstdio>

#include "app/cli/commands.h"
#include "app/cli/exit_status.h"

namespace vorlent {

int ViewCommand(int, char**) {
  std::fputs("ai_test: this build has no view window.\n", stderr);
  return kExitBadArguments;
}

}  // namespace vorlent
