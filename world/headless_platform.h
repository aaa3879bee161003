// The platform of everything that runs without a window: the console
// commands, the scenario runner, the headless bench, the tests and the
// benchmarks. It yields nothing, records every message box (and writes it
// to `echo` when one is given), answers key queries from a set of held
// keys, and ends the program by throwing ProgramEnded. The platforms that
// need more derive from it and override only what differs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "world/held_keys.h"
#include "world/platform.h"

namespace vorlent {

struct HeadlessPlatform : Platform {
  explicit HeadlessPlatform(std::FILE* echo_to = nullptr) : echo(echo_to) {}

  std::vector<std::string> boxes;  // every message box, in the order shown
  HeldKeys held_keys;
  std::FILE* echo;  // each box's text and a line break go here too; null: nowhere

  void Yield() override {}
  void MessageBox(std::string_view text) override;
  // kKeyIsDown while the code is held, else 0.
  std::uint16_t GetAsyncKeyState(std::int32_t virtual_key) override;
  // Throws ProgramEnded with the cause.
  [[noreturn]] void EndProgram(const RunError* cause) override;
};

}  // namespace vorlent
