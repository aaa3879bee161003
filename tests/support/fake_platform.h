// A platform for tests: the headless platform (recorded boxes, held keys,
// the end of the program thrown as ProgramEnded) that also counts yields,
// can run a test's script in each, and lists every key it was asked about.
#pragma once

#include <functional>
#include <vector>

#include "world/headless_platform.h"

namespace vorlent::testing {

struct FakePlatform : HeadlessPlatform {
  int yields = 0;
  std::function<void()> on_yield;
  std::vector<std::int32_t> key_queries;

  void Yield() override {
    ++yields;
    if (on_yield) on_yield();
  }
  std::uint16_t GetAsyncKeyState(std::int32_t virtual_key) override {
    key_queries.push_back(virtual_key);
    return HeadlessPlatform::GetAsyncKeyState(virtual_key);
  }
};

}  // namespace vorlent::testing
