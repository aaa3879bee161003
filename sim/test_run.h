// A test run: what a click on "NewTest" starts, one procedure for the window
// and the headless bench alike. It loads the map, says "Немогу" when that
// fails, runs the frame loop, reports a run-time error that nothing handles
// and ends the program; the callers only present what it returns.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sim/frame_phases.h"
#include "world/platform.h"
#include "world/world.h"

namespace vorlent {

// The message of a failed start, after the loader's own.
inline constexpr const char* kCannotStartMessage = "Немогу";

// The map a test run loads: `app_path` (ending in "/") + "maps/death.map".
std::string DefaultMapPath(std::string_view app_path);

// What differs between the window's runs and the headless bench's.
struct TestRunOptions {
  // After a failed load the "Немогу" box follows the loader's own (the
  // window); the headless bench ends with the loader's message alone.
  bool cannot_start_box = true;
  // Called once the map has loaded, just before the first frame.
  std::function<void()> on_start;
  // Told each phase of each frame; null runs the plain loop.
  FrameObserver* observer = nullptr;
};

// The runs over one world, and what they leave between starts.
struct TestRun {
  TestRun(World& world_in, Platform& platform_in, std::int32_t& frame_count_in, TestRunOptions options_in = {})
      : world(world_in), platform(platform_in), frame_count(frame_count_in), options(std::move(options_in)) {}

  World& world;
  Platform& platform;
  std::int32_t& frame_count;  // the loop adds 1 per frame; the caller shows and clears it
  TestRunOptions options;
  bool running = false;               // a loop is going
  std::optional<ProgramEnded> ended;  // set once a platform that must not exit ended the program
};

// How one start came back to its caller.
enum class TestEnd {
  // The map did not load (its boxes were shown), or while it loaded another
  // start took over or the program ended: no run was started.
  kNotStarted,
  // A run was going: the map was loaded again into the same world (both
  // boxes shown when that failed) and the running loop goes on, rather than
  // a second loop nesting inside its yield with the same visible result.
  kReloaded,
  // The program ended through a platform that does not exit: `run.ended`
  // says why. A platform that exits never comes back here.
  kEnded,
};

// Starts a test run on the map at `map_path`. A run-time error in a frame
// that nothing handles shows the standard report, then ends the program
// with that error as the cause; the route tracer ends it itself. Nothing
// is thrown to the caller.
TestEnd RunTest(TestRun& run, const std::string& map_path);

}  // namespace vorlent
