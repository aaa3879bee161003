// The platform of `ai_test view`: a scenario's key script and the keys a
// person holds, together. Messages are kept and the end of the program
// throws, as in the scenario runner, so the view outlives a run-time error.
#pragma once

#include "app/run/script_platform.h"
#include "world/key_state.h"

namespace vorlent {

class ViewPlatform : public ScriptPlatform {
 public:
  ViewPlatform(const KeyScript& script, KeyStateTable& live) : ScriptPlatform(script), live_(live) {}

  // The script's word for the frame, or-ed with the live key's. The live
  // key is queried every time, so its "pressed since" bit clears as in the
  // window.
  std::uint16_t GetAsyncKeyState(std::int32_t virtual_key) override {
    const std::uint16_t live = QueryKey(live_, virtual_key);
    return static_cast<std::uint16_t>(ScriptPlatform::GetAsyncKeyState(virtual_key) | live);
  }

 private:
  KeyStateTable& live_;
};

}  // namespace vorlent
