// Whether the window can be opened here, asked before the toolkit starts so
// that a missing display gives a hint instead of the toolkit's abort.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace vorlent {

struct DisplayEnv {
  std::string qt_qpa_platform;  // QT_QPA_PLATFORM
  std::string display;          // DISPLAY
  std::string wayland_display;  // WAYLAND_DISPLAY
  std::string xdg_runtime_dir;  // XDG_RUNTIME_DIR
};

// The variables above as the process has them (unset reads as empty).
DisplayEnv CurrentDisplayEnv();

// True when a platform is named, when DISPLAY names a remote host or a local
// X server whose socket exists, or when the Wayland socket exists.
// `exists` tells whether a file system path exists.
bool DisplayAvailable(const DisplayEnv& env, const std::function<bool(const std::string&)>& exists);

// DisplayAvailable for this process's environment and file system, then
// SucceedsInChild(start_toolkit) (ground/probe_child.h): true when a window can
// open here. The toolkit aborts when its platform is unknown or its display
// cannot be reached, so its start is tried in a child before the program
// itself depends on it. Where the system reaches its display without
// DISPLAY or WAYLAND_DISPLAY (Windows), nothing is probed.
// `start_toolkit` constructs the toolkit's application object.
bool WindowCanOpen(const std::function<void()>& start_toolkit);

// The hint printed when there is no display.
inline constexpr const char* kNoDisplayHint =
    "ai_test: no display to open the main window on.\n"
    "Run the test without a window instead, for example for ten seconds:\n"
    "  ai_test bench --seconds 10\n";

}  // namespace vorlent
