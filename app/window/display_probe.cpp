/*
 * Decides in two stages whether a window can open: checks of environment variables and socket
 * paths come first, and the toolkit's trial start in a child process runs only once they pass. The
 * environment arrives as a struct and the existence test as a function, so the first stage's
 * decision reads neither itself.
 */
#include "app/window/display_probe.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "ground/probe_child.h"

namespace vorlent {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The socket of a local X display ":N", ":N.S" or "unix:N"; empty for a
// display on another host, which only a connection attempt could check.
std::string LocalXSocket(const std::string& display) {
  std::string::size_type colon = display.rfind(':');
  if (colon == std::string::npos) return "";
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return "";
  std::string number;
  // Stops at the screen suffix: ":1.0" gives "1" and so /tmp/.X11-unix/X1.
  for (std::string::size_type i = colon + 1; i < display.size() && std::isdigit(static_cast<unsigned char>(display[i]));
       ++i) {
    number += display[i];
  }
  if (number.empty()) return "";
  return "/tmp/.X11-unix/X" + number;
}

}  // namespace

DisplayEnv CurrentDisplayEnv() {
  return DisplayEnv{Env("QT_QPA_PLATFORM"), Env("DISPLAY"), Env("WAYLAND_DISPLAY"), Env("XDG_RUNTIME_DIR")};
}

bool DisplayAvailable(const DisplayEnv& env, const std::function<bool(const std::string&)>& exists) {
  if (!env.qt_qpa_platform.empty()) return true;
  if (!env.wayland_display.empty()) {
    const std::string socket =
        env.wayland_display.front() == '/' ? env.wayland_display : env.xdg_runtime_dir + "/" + env.wayland_display;
    // A missing Wayland socket is not final, since DISPLAY may still name an X server.
    if (exists(socket)) return true;
  }
  if (env.display.empty()) return false;
  const std::string socket = LocalXSocket(env.display);
  // An empty socket alone does not mean remote: "host:0" is, but ":x" and "unix:" are local names
  // without a number, and these yield false.
  const bool remote = socket.empty() && env.display.find(':') != std::string::npos && env.display.front() != ':' &&
                      env.display.rfind("unix:", 0) != 0;
  return remote || (!socket.empty() && exists(socket));
}

bool WindowCanOpen(const std::function<void()>& start_toolkit) {
  constexpr std::chrono::seconds kProbeTimeout{10};
  const auto exists = [](const std::string& path) {
    // With an error code, a failed lookup counts as absent instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
  };
  if (!DisplayNamedByEnvironment()) return true;
  return DisplayAvailable(CurrentDisplayEnv(), exists) && SucceedsInChild(start_toolkit, kProbeTimeout);
}

}  // namespace vorlent
