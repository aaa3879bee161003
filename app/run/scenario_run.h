// Running a scenario's frames on a world.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/run/scenario.h"
#include "app/run/script_platform.h"
#include "app/run/state_json.h"
#include "sim/frame_phases.h"
#include "sim/frame_step.h"
#include "world/world.h"

namespace vorlent {

struct RunOutcome {
  std::int32_t frames = 0;  // frames completed; a frame that raised is not
  std::optional<RunFailure> failure;
};

// Puts the map's tiles into Map, MapWidth and MapHeight (Map(c, r) from
// column c, row r of the image; column 0 and row 0 stay 0). Raises 7 when
// the grid cannot be allocated.
void PlaceMap(World& world, const MapImage& map);

// Scenarios are written by hand, by tools for single cases or by the view's
// recorder; one larger than this is no scenario, and reading it would only
// cost memory.
inline constexpr std::uint64_t kMaxScenarioBytes = 64 * 1024 * 1024;

// Reads and parses the scenario file at `path` (at most kMaxScenarioBytes); nullopt with the one-line
// reason in `refusal` ("cannot read PATH" or "PATH: " and what was refused).
std::optional<Scenario> ReadScenarioFile(const std::string& path, std::string& refusal);

// Loads the scenario's map file (relative to `folder`), when it names one;
// false when the file did not load (the loader's message is then the last
// of platform.boxes). Never raises.
bool LoadScenarioMapFile(const Scenario& scenario, World& world, ScriptPlatform& platform,
                         const std::filesystem::path& folder);

// Loads the scenario's map file (relative to `folder`) or places its tiles.
// False when the file did not load: the loader's message is then the last
// of platform.boxes. Placing raises 7 when the grid cannot be allocated.
bool SetUpScenarioMap(const Scenario& scenario, World& world, ScriptPlatform& platform,
                      const std::filesystem::path& folder);

// Runs `frames` frame steps, frame f seeing the keys the script lists for
// f. A run-time error ends the run: its number and report are returned
// (the tracer's report as its message box showed it), never raised.
RunOutcome RunFrames(World& world, ScriptPlatform& platform, std::int32_t frames);
// The same, calling `after_frame` with the number (from 1) of each frame
// once it has completed.
RunOutcome RunFrames(World& world, ScriptPlatform& platform, std::int32_t frames,
                     const std::function<void(std::int32_t frame)>& after_frame);

// RunFrames on the scenario's world after placing the scenario's tiles when
// it gives them (a map file is LoadScenarioMapFile's); an error placing them
// ends the run before its first frame and is returned the same way.
RunOutcome RunScenario(Scenario& scenario, ScriptPlatform& platform, std::int32_t frames);
RunOutcome RunScenario(Scenario& scenario, ScriptPlatform& platform, std::int32_t frames,
                       const std::function<void(std::int32_t frame)>& after_frame);

// How the runner reports what ended a frame: a run-time error raised to it,
// or the program ended by the tracer's handler (whose report is the last
// message shown).
RunFailure FailureOf(const RunError& error);
RunFailure FailureOf(const ProgramEnded& ended, const ScriptPlatform& platform);

// One frame of a run: the frame step, seen by `observer`, then `frame` + 1
// (32-bit; beyond raises 6). Nothing when it completed, else the error that
// stopped it as FailureOf reports it; never raises. The script's frame is
// the caller's to set.
template <class Observer = NoFrameObserver>
std::optional<RunFailure> StepFrame(World& world, ScriptPlatform& platform, std::int32_t& frame,
                                    Observer&& observer = {}) {
  try {
    FrameStep(world, platform, observer);
    frame = Increment32(frame);
  } catch (const RunError& error) {
    return FailureOf(error);
  } catch (const ProgramEnded& ended) {
    return FailureOf(ended, platform);
  }
  return std::nullopt;
}

}  // namespace vorlent
