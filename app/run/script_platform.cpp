#include "app/run/script_platform.h"

#include <algorithm>

namespace vorlent {

void ScriptPlatform::SetFrame(std::int32_t frame) {
  const auto it = keys_.find(frame);
  held_ = it == keys_.end() ? nullptr : &it->second;
}

std::uint16_t ScriptPlatform::GetAsyncKeyState(std::int32_t virtual_key) {
  const bool down = held_ != nullptr && std::binary_search(held_->begin(), held_->end(), virtual_key);
  return down ? 0x8000 : 0;
}

void ScriptPlatform::EndProgram(int status, const RunError* cause) {
  ProgramEnded ended{status, std::nullopt};
  if (cause != nullptr) ended.cause = *cause;
  throw ended;
}

}  // namespace vorlent
