#include "app/view/view_session.h"

#include <chrono>

#include "app/run/scenario_run.h"
#include "sim/frame_step.h"

namespace vorlent {

namespace {

using Clock = std::chrono::steady_clock;

// Charges each phase the time since the previous one ended, so that the
// phases share the frame's time without a gap.
struct PhaseClock {
  ViewPhaseCosts& costs;
  Clock::time_point mark = Clock::now();

  void PhaseDone(FramePhase phase) {
    const Clock::time_point now = Clock::now();
    costs.ns[static_cast<std::size_t>(phase)] +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - mark).count();
    mark = now;
  }
};

}  // namespace

ViewSession::ViewSession(const World& start, KeyScript script, KeyStateTable& live)
    : start_(std::make_unique<World>(start)), script_(std::move(script)), live_(live) {
  Restart();
}

void ViewSession::Restart() {
  world_ = std::make_unique<World>(*start_);
  platform_.emplace(script_, live_);
  frame_ = 0;
  failure_.reset();
}

bool ViewSession::Step() {
  if (failure_) return false;
  World& world = *world_;
  ViewPlatform& platform = *platform_;
  platform.SetFrame(frame_ + 1);
  try {
    PhaseClock clock{costs_};
    FrameStep(world, platform, clock);
    frame_ = Increment32(frame_);
  } catch (const RunError& error) {
    failure_ = FailureOf(error);
  } catch (const ProgramEnded& ended) {
    failure_ = FailureOf(ended, platform);
  }
  if (failure_) return false;
  ++costs_.frames;
  return true;
}

ViewPhaseCosts ViewSession::TakePhaseCosts() { return std::exchange(costs_, ViewPhaseCosts{}); }

}  // namespace vorlent
