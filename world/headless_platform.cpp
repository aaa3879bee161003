#include "world/headless_platform.h"

namespace vorlent {

void HeadlessPlatform::MessageBox(std::string_view text) {
  boxes.emplace_back(text);
  if (echo == nullptr) return;
  // The text goes out as it stands, the tracer's CR LF line breaks included.
  std::fwrite(text.data(), 1, text.size(), echo);
  std::fputc('\n', echo);
  std::fflush(echo);
}

std::uint16_t HeadlessPlatform::GetAsyncKeyState(std::int32_t virtual_key) {
  return held_keys.Contains(virtual_key) ? kKeyIsDown : 0;
}

void HeadlessPlatform::EndProgram(const RunError* cause) { ThrowProgramEnded(cause); }

}  // namespace vorlent
