#include "sim/test_run.h"

#include <new>

#include "sim/frame_step.h"
#include "world/map_loader.h"

namespace vorlent {

namespace {

// Loads the map; on failure shows "Немогу" after the loader's own box.
bool Load(TestRun& run, const std::string& map_path) {
  if (LoadMap(run.world, run.platform, map_path)) return true;
  if (run.options.cannot_start_box) run.platform.MessageBox(kCannotStartMessage);
  return false;
}

// Nothing handles the error: the standard report, then the program ends.
void EndByError(Platform& platform, const RunError& error) {
  platform.MessageBox(UnhandledErrorReport(error));
  platform.EndProgram(&error);
}

// The frame loop, which ends only by the platform ending the program.
void Loop(TestRun& run) {
  try {
    if (run.options.observer != nullptr) {
      GameLoop(run.world, run.platform, run.frame_count, *run.options.observer);
    } else {
      GameLoop(run.world, run.platform, run.frame_count);
    }
  } catch (const RunError& error) {
    EndByError(run.platform, error);
  } catch (const std::bad_alloc&) {
    EndByError(run.platform, RunError(ErrorNumber::OutOfMemory));
  }
}

TestEnd Start(TestRun& run, const std::string& map_path) {
  if (run.running) {
    Load(run, map_path);
    return TestEnd::kReloaded;
  }
  if (!Load(run, map_path)) return TestEnd::kNotStarted;
  // A start served inside the load's yields may have begun a run already,
  // or the program may have ended there; this start then has nothing to do.
  if (run.running || run.ended) return TestEnd::kNotStarted;
  run.running = true;
  if (run.options.on_start) run.options.on_start();
  Loop(run);
  return TestEnd::kEnded;  // not reached: the loop ends by the platform ending the program
}

}  // namespace

std::string DefaultMapPath(std::string_view app_path) { return std::string(app_path) + "maps/death.map"; }

TestEnd RunTest(TestRun& run, const std::string& map_path) {
  try {
    return Start(run, map_path);
  } catch (const ProgramEnded& ended) {
    run.ended = ended;
    run.running = false;
    return TestEnd::kEnded;
  }
}

}  // namespace vorlent
