// A platform for tests: records message boxes, counts yields, answers key
// queries from a set of held keys and turns the end of the program into a
// ProgramEnded exception.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "world/platform.h"

namespace vorlent::testing {

struct FakePlatform : Platform {
  int yields = 0;
  std::function<void()> on_yield;
  std::vector<std::string> boxes;
  std::set<std::int32_t> held_keys;
  std::vector<std::int32_t> key_queries;

  void Yield() override {
    ++yields;
    if (on_yield) on_yield();
  }
  void MessageBox(std::string_view text) override { boxes.emplace_back(text); }
  std::uint16_t GetAsyncKeyState(std::int32_t virtual_key) override {
    key_queries.push_back(virtual_key);
    return held_keys.count(virtual_key) ? 0x8000 : 0;
  }
  [[noreturn]] void EndProgram(int status, const RunError* cause) override {
    ProgramEnded ended{status, std::nullopt};
    if (cause != nullptr) ended.cause = *cause;
    throw ended;
  }
};

}  // namespace vorlent::testing
