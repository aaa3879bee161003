// What the view runs, without its window: the world, the world to restart
// from, the frame count, the error that stopped the run and what the frame
// phases cost. Each step is one frame of the same frame step as `ai_test
// run`, with the script's keys of that frame and the keys a person holds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/run/scenario.h"
#include "app/run/state_json.h"
#include "app/view/view_platform.h"
#include "sim/frame_phases.h"
#include "sim/phase_clock.h"
#include "world/key_state.h"
#include "world/world.h"

namespace vorlent {

// The phases a view's frame has: FramePhase up to kRoutes (the view has no
// yield of its own between frames).
inline constexpr int kViewPhases = static_cast<int>(FramePhase::kRoutes) + 1;

class ViewSession {
 public:
  // `start` is the world as a run begins (map set up); `script` the keys
  // the scenario holds frame by frame; `live` the keys from the keyboard.
  ViewSession(const World& start, KeyScript script, KeyStateTable& live);

  // Runs the next frame. False when it raised a run-time error (kept in
  // failure()) or an earlier one stopped the run; the world is then the
  // one at the error.
  bool Step();
  // Back to the start world at frame 0, the error forgotten.
  void Restart();

  const World& start() const { return *start_; }
  const World& world() const { return *world_; }
  std::int32_t frame() const { return frame_; }
  const std::optional<RunFailure>& failure() const { return failure_; }
  // Since the start: the frames played, the one that raised included, and
  // the keys that answered held in each (frames without any left out), so
  // that running them from start() reaches world() again.
  std::int32_t played_frames() const;
  KeyScript played_keys() const;
  // How many frames of played_keys() hold keys.
  std::int64_t played_key_frames() const;
  // The phases' costs since the last call, which starts a new count.
  PhaseCosts TakePhaseCosts();

 private:
  std::unique_ptr<World> start_;
  std::unique_ptr<World> world_;
  KeyScript script_;
  KeyStateTable& live_;
  std::optional<ViewPlatform> platform_;
  std::int32_t frame_ = 0;
  std::optional<RunFailure> failure_;
  // The held keys as runs of frames with the same keys: at full speed a
  // key held for a minute is millions of frames.
  struct KeyRun {
    std::int32_t first, last;
    std::vector<std::int32_t> codes;
  };
  std::vector<KeyRun> played_;
  std::vector<std::int32_t> held_;  // the frame's keys, sorted
  PhaseCosts costs_;
};

}  // namespace vorlent
