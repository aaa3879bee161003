// Made-up `bench --json` output: the per-second lines and the summary the
// bench prints after them.
#pragma once

#include <string>
#include <vector>

namespace vorlent::testing {

inline std::string BenchJsonLines(const std::vector<int>& figures, int width = 20, int height = 15) {
  std::string text;
  long long frames = 0;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    text += "{\"second\": " + std::to_string(i + 1) + ", \"frames\": " + std::to_string(figures[i]) + "}\n";
    frames += figures[i];
  }
  text += "{\"frames\":" + std::to_string(frames) + ",\"seconds\":" + std::to_string(figures.size()) +
          ",\"median\":0,\"min\":0,\"max\":0,\"map\":{\"width\":" + std::to_string(width) +
          ",\"height\":" + std::to_string(height) +
          "},\"frameNs\":1,\"warmup\":" + std::to_string(figures.empty() ? 0 : 1) + "}\n";
  return text;
}

}  // namespace vorlent::testing
