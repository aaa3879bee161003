/*
 * Replaces the held keys at each frame change; a frame without an entry holds none.
 */
#include "app/run/script_platform.h"

namespace vorlent {

void ScriptPlatform::SetFrame(std::int32_t frame) {
  held_keys.ReleaseAll();
  const auto it = keys_.find(frame);
  if (it == keys_.end()) return;
  for (const std::int32_t code : it->second) held_keys.Hold(code);
}

}  // namespace vorlent
