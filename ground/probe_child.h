// What the display probe needs of the system: whether the display is named
// by the environment, and a child process to try the toolkit in.
// probe_child_posix.cpp and probe_child_windows.cpp.
#pragma once

#include <chrono>
#include <functional>

namespace vorlent {

// True where windows reach their display through the environment
// (DISPLAY, WAYLAND_DISPLAY) and the toolkit aborts when it cannot: there
// the probe looks before the toolkit starts.
bool DisplayNamedByEnvironment();
// Runs `start` in a child process whose stdout and stderr are silenced;
// true when it returns, false when it ends the child otherwise (an abort,
// an exit) or outlives `timeout` (then it is killed). Where the display is
// not named by the environment the toolkit does not abort, and this
// returns true without a child.
bool SucceedsInChild(const std::function<void()>& start, std::chrono::milliseconds timeout);

}  // namespace vorlent
