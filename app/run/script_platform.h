// The platform of `ai_test run`: keys come from the scenario's script, the
// message boxes are kept for the caller, and ending the program throws
// ProgramEnded so that the state can still be printed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "world/platform.h"

namespace vorlent {

using KeyScript = std::map<std::int32_t, std::vector<std::int32_t>>;  // frame -> sorted codes

class ScriptPlatform : public Platform {
 public:
  explicit ScriptPlatform(const KeyScript& keys) : keys_(keys) {}

  // The frame (from 1) whose keys the following queries see.
  void SetFrame(std::int32_t frame);
  const std::vector<std::string>& messages() const { return messages_; }

  void Yield() override {}
  void MessageBox(std::string_view text) override { messages_.emplace_back(text); }
  // 0x8000 when the code is listed for the current frame, else 0.
  std::uint16_t GetAsyncKeyState(std::int32_t virtual_key) override;
  [[noreturn]] void EndProgram(int status, const RunError* cause) override;

 private:
  const KeyScript& keys_;
  const std::vector<std::int32_t>* held_ = nullptr;
  std::vector<std::string> messages_;
};

}  // namespace vorlent
