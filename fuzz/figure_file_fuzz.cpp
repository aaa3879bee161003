// The figure-file reader of `ai_test compare` on arbitrary text. A refusal
// must be one non-empty line that names the file; an accepted file must
// hold only figures a bench can print, and comparing each of its maps with
// itself and with the next one must give finite numbers and lines that
// parse back.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "app/compare/compare_report.h"
#include "app/compare/comparison.h"
#include "app/compare/figure_file.h"
#include "fuzz/finding.h"

const char* const vorlent::fuzz::kTarget = "figure_file_fuzz";

namespace {

using vorlent::fuzz::Finding;

bool Finite(const std::optional<double>& value) { return !value || std::isfinite(*value); }

void Check(const vorlent::Comparison& c) {
  if (!Finite(c.old_median) || !Finite(c.new_median) || !Finite(c.ratio)) Finding("a number that is not finite");
  if (c.ci95 && (!std::isfinite(c.ci95->low) || !std::isfinite(c.ci95->high) || c.ci95->low > c.ci95->high))
    Finding("a broken interval");
  if (c.test && !(c.test->p >= 0 && c.test->p <= 1)) Finding("a p outside 0..1");
  if ((c.verdict == vorlent::Verdict::kUnclear) != (c.needed > 0)) Finding("figures needed without unclear");
  const std::string line = vorlent::ComparisonLine(c);
  if (line.empty() || line.find('\n') != std::string::npos) Finding("a comparison line that is not one line");
  if (!nlohmann::json::accept(vorlent::ComparisonJson(c))) Finding("a comparison that is no JSON");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vorlent::FigureFile file;
  std::string error;
  if (!vorlent::ParseFigureFile("f.jsonl", text, file, error)) {
    if (error.rfind("f.jsonl:", 0) != 0 || error.find('\n') != std::string::npos) Finding("refusal: " + error);
    return 0;
  }
  if (file.maps.size() != file.index.size()) Finding("the index misses a map");
  for (std::size_t i = 0; i < file.maps.size(); ++i) {
    const vorlent::MapFigures& map = file.maps[i];
    if (file.Find(map.key) != &map) Finding("a map its key does not find");
    for (const double figure : map.figures)
      if (!(figure >= 0 && figure <= vorlent::kMaxFigure && figure == std::floor(figure))) Finding("a bad figure");
    const vorlent::MapFigures& next = file.maps[(i + 1) % file.maps.size()];
    Check(vorlent::CompareFigures(map.key, map.figures, map.figures, 0.02));
    Check(vorlent::CompareFigures(map.key, map.figures, next.figures, 0.02));
  }
  return 0;
}
