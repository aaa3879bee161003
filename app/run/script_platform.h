// The platform of `ai_test run`: the headless platform whose held keys come
// from the scenario's script, frame by frame; its recorded message boxes are
// left for the caller to print, and ending the program throws ProgramEnded
// so that the state can still be printed.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "world/headless_platform.h"

namespace vorlent {

using KeyScript = std::map<std::int32_t, std::vector<std::int32_t>>;  // frame -> codes

class ScriptPlatform : public HeadlessPlatform {
 public:
  explicit ScriptPlatform(const KeyScript& keys) : keys_(keys) {}

  // The frame (from 1) whose keys the following queries see held.
  void SetFrame(std::int32_t frame);

 private:
  const KeyScript& keys_;
};

}  // namespace vorlent
