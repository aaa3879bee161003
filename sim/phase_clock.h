// The frame observer that times the phases: a steady-clock reading at the
// end of each phase, the time since the previous one charged to that
// phase. The bench's --phases and the sweep pass it through the test run's
// observer pointer (one virtual call a phase); the view passes it to
// FrameStep as its type, which, being final, calls it directly. The plain
// loop pays none of this.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "sim/frame_phases.h"

namespace vorlent {

// Nanoseconds spent in each phase, and the frames whose route tracing
// finished, since the count began.
struct PhaseCosts {
  std::array<std::int64_t, kFramePhaseCount> ns{};
  std::int64_t frames = 0;
};

class PhaseClock final : public FrameObserver {
 public:
  explicit PhaseClock(PhaseCosts& costs) : costs_(costs) {}

  // Starts the clock: the first phase is charged from now.
  void Start() { mark_ = Clock::now(); }

  // Charges the time since the previous reading to `phase`; a frame is
  // counted in `costs.frames` when its route tracing is done.
  void PhaseDone(FramePhase phase) override {
    // The mark moves on with each reading, so that the phases share the
    // frame's time between them without a gap.
    const Clock::time_point now = Clock::now();
    costs_.ns[static_cast<std::size_t>(phase)] +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - mark_).count();
    mark_ = now;
    if (phase == FramePhase::kRoutes) ++costs_.frames;
  }

 private:
  using Clock = std::chrono::steady_clock;

  PhaseCosts& costs_;
  Clock::time_point mark_ = Clock::now();
};

}  // namespace vorlent
