// The exit statuses of ai_test, as the command line's contract fixes them,
// and how the end of the program maps to them.
#pragma once

#include "world/platform.h"

namespace vorlent {

inline constexpr int kExitOk = 0;
inline constexpr int kExitLoadFailed = 1;
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitRunError = 3;
inline constexpr int kExitOutputFailed = 4;  // an output file could not be written
inline constexpr int kExitStateDiffers = 5;  // run --expect: the state is not the one expected

// A program ended by a run-time error exits with kExitRunError; one that was
// asked to end, with kExitOk.
inline int ExitStatusOf(const RunError* cause) { return cause != nullptr ? kExitRunError : kExitOk; }
inline int ExitStatusOf(const ProgramEnded& ended) { return ExitStatusOf(ended.cause ? &*ended.cause : nullptr); }

}  // namespace vorlent
