#include "app/bench/phase_clock.h"

namespace vorlent {

void PhaseClock::Start() { mark_ = Clock::now(); }

void PhaseClock::PhaseDone(FramePhase phase) {
  // The mark moves on with each reading, so that the phases share the
  // frame's time between them without a gap.
  const Clock::time_point now = Clock::now();
  costs_.ns[static_cast<int>(phase)] += std::chrono::duration_cast<std::chrono::nanoseconds>(now - mark_).count();
  mark_ = now;
  if (phase == FramePhase::kRoutes) ++costs_.frames;
}

}  // namespace vorlent
