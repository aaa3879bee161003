// The platform of `ai_test view`: a scenario's key script and the keys a
// person holds, together. Messages are kept and the end of the program
// throws, as in the scenario runner, so the view outlives a run-time error.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "app/run/script_platform.h"
#include "world/key_state.h"

namespace vorlent {

class ViewPlatform : public ScriptPlatform {
 public:
  ViewPlatform(const KeyScript& script, KeyStateTable& live) : ScriptPlatform(script), live_(live) {}

  // The frame (from 1) whose keys the following queries see.
  void BeginFrame(std::int32_t frame) {
    SetFrame(frame);
    answered_.fill(kNotAsked);
    held_.clear();
  }

  // The script's word for the frame, or-ed with the live key's. A key gives
  // one answer for the whole frame, its first: a key tapped between two
  // frames counts for every query of the next, as a script's key does, so
  // that the keys of held() replay the frame exactly.
  std::uint16_t GetAsyncKeyState(std::int32_t virtual_key) override {
    const bool live_code = virtual_key >= 1 && virtual_key < kCodes;
    if (live_code && answered_[static_cast<std::size_t>(virtual_key)] != kNotAsked)
      return static_cast<std::uint16_t>(answered_[static_cast<std::size_t>(virtual_key)]);
    const auto word =
        static_cast<std::uint16_t>(ScriptPlatform::GetAsyncKeyState(virtual_key) | QueryKey(live_, virtual_key));
    if (live_code) answered_[static_cast<std::size_t>(virtual_key)] = word;
    if (word != 0 && std::find(held_.begin(), held_.end(), virtual_key) == held_.end()) held_.push_back(virtual_key);
    return word;
  }

  // The keys that answered held in this frame, in the order first asked.
  const std::vector<std::int32_t>& held() const { return held_; }

 private:
  static constexpr int kCodes = 256;
  static constexpr std::int32_t kNotAsked = -1;

  KeyStateTable& live_;
  std::array<std::int32_t, kCodes> answered_{};
  std::vector<std::int32_t> held_;
};

}  // namespace vorlent
