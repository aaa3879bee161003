/*
 * Runs frames on a copy of the start world and records which keys answered held, so that the
 * session can be replayed. Step opens the platform's frame, runs StepFrame and then records;
 * Restart renews the world, platform, count, failure and record together.
 */
#include "app/view/view_session.h"

#include <algorithm>

#include "app/run/scenario_run.h"

namespace vorlent {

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
  PhaseClock clock(costs_);
  failure_ = StepFrame(world, platform, frame_, clock);
  // The frame that raised counts too: its keys lead a replay to the error.
  if (!platform.held().empty()) {
    // A successful StepFrame has already advanced frame_, a failed one has not; either way this is
    // the frame just run.
    const std::int32_t frame = failure_ ? frame_ + 1 : frame_;
    held_ = platform.held();
    std::sort(held_.begin(), held_.end());
    // Sorted codes compare equal whatever order they were asked in. The same key in frames 4, 5
    // and 7 gives runs 4-5 and 7-7.
    if (!played_.empty() && played_.back().last == frame - 1 && played_.back().codes == held_) {
      played_.back().last = frame;
    } else {
      played_.push_back(KeyRun{frame, frame, held_});
    }
  }
  return !failure_;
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

PhaseCosts ViewSession::TakePhaseCosts() { return std::exchange(costs_, PhaseCosts{}); }

}  // namespace vorlent
