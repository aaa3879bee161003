// The observer of `ai_test bench --phases`: a steady-clock reading at the
// end of each phase of GameLoop's frames, the time since the previous one
// charged to that phase. The plain loop pays none of this.
#pragma once

#include <chrono>

#include "app/bench/bench_report.h"
#include "sim/frame_phases.h"

namespace vorlent {

class PhaseClock : public FrameObserver {
 public:
  explicit PhaseClock(PhaseCosts& costs) : costs_(costs) {}

  // Starts the clock: the first phase is charged from now.
  void Start();
  // Charges the time since the previous reading to `phase`; a frame is
  // counted in `costs.frames` when its route tracing is done.
  void PhaseDone(FramePhase phase) override;

 private:
  using Clock = std::chrono::steady_clock;

  PhaseCosts& costs_;
  Clock::time_point mark_;
};

}  // namespace vorlent
