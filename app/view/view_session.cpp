#include "app/view/view_session.h"

#include <algorithm>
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
  played_.clear();
}

bool ViewSession::Step() {
  if (failure_) return false;
  World& world = *world_;
  ViewPlatform& platform = *platform_;
  platform.BeginFrame(frame_ + 1);
  try {
    PhaseClock clock{costs_};
    FrameStep(world, platform, clock);
    frame_ = Increment32(frame_);
  } catch (const RunError& error) {
    failure_ = FailureOf(error);
  } catch (const ProgramEnded& ended) {
    failure_ = FailureOf(ended, platform);
  }
  // The frame that raised counts too: its keys lead a replay to the error.
  if (!platform.held().empty()) {
    std::vector<std::int32_t>& held = played_[failure_ ? frame_ + 1 : frame_];
    held = platform.held();
    std::sort(held.begin(), held.end());
  }
  if (failure_) return false;
  ++costs_.frames;
  return true;
}

std::int32_t ViewSession::played_frames() const { return failure_ ? frame_ + 1 : frame_; }

ViewPhaseCosts ViewSession::TakePhaseCosts() { return std::exchange(costs_, ViewPhaseCosts{}); }

}  // namespace vorlent
