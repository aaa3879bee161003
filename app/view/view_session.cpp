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
    const std::int32_t frame = failure_ ? frame_ + 1 : frame_;
    held_ = platform.held();
    std::sort(held_.begin(), held_.end());
    if (!played_.empty() && played_.back().last == frame - 1 && played_.back().codes == held_) {
      played_.back().last = frame;
    } else {
      played_.push_back(KeyRun{frame, frame, held_});
    }
  }
  if (failure_) return false;
  ++costs_.frames;
  return true;
}

std::int32_t ViewSession::played_frames() const { return failure_ ? frame_ + 1 : frame_; }

KeyScript ViewSession::played_keys() const {
  KeyScript keys;
  for (const KeyRun& run : played_) {
    for (std::int32_t f = run.first; f <= run.last; ++f) keys.emplace_hint(keys.end(), f, run.codes);
  }
  return keys;
}

std::int64_t ViewSession::played_key_frames() const {
  std::int64_t frames = 0;
  for (const KeyRun& run : played_) frames += std::int64_t{run.last} - run.first + 1;
  return frames;
}

ViewPhaseCosts ViewSession::TakePhaseCosts() { return std::exchange(costs_, ViewPhaseCosts{}); }

}  // namespace vorlent
