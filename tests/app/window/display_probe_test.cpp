/*
 * Checks DisplayAvailable against a table of environments, passing a lambda over a fixed set of
 * paths as its file check, so that check does not depend on the sockets of the machine running the
 * test.
 */
#include "app/window/display_probe.h"

#include <gtest/gtest.h>

#include <set>

namespace vorlent {
namespace {

TEST(DisplayProbe, TellsWhetherAWindowCanOpen) {
  const std::set<std::string> files = {"/tmp/.X11-unix/X0", "/run/user/1000/wayland-0"};
  // Only X0 and wayland-0 exist here, so ":1" and "wayland-1" must fail, while "remote.host:10.0"
  // passes with no path of its own.
  const auto exists = [&](const std::string& path) { return files.count(path) > 0; };
  const struct {
    DisplayEnv env;
    bool available;
  } cases[] = {
      {{"", "", "", ""}, false},
      {{"offscreen", "", "", ""}, true},
      {{"", ":0", "", ""}, true},
      {{"", ":0.0", "", ""}, true},
      {{"", "unix:0", "", ""}, true},
      {{"", ":1", "", ""}, false},  // no server behind it
      {{"", "remote.host:10.0", "", ""}, true},
      {{"", ":", "", ""}, false},
      {{"", "", "wayland-0", "/run/user/1000"}, true},
      {{"", "", "wayland-1", "/run/user/1000"}, false},
      {{"", "", "/run/user/1000/wayland-0", ""}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayAvailable(c.env, exists), c.available)
        << "'" << c.env.qt_qpa_platform << "' '" << c.env.display << "' '" << c.env.wayland_display << "'";
  }
}

}  // namespace
}  // namespace vorlent
