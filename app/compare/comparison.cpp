#include "app/compare/comparison.h"

namespace vorlent {

namespace {

bool Significant(const Comparison& c) { return c.test && c.test->p < kSignificance; }

}  // namespace

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kFaster: return "faster";
    case Verdict::kSlower: return "slower";
    case Verdict::kSame: break;
  }
  return "same";
}

Comparison CompareFigures(const std::string& map, const std::vector<double>& old_figures,
                          const std::vector<double>& new_figures, double threshold) {
  Comparison c;
  c.map = map;
  c.old_count = old_figures.size();
  c.new_count = new_figures.size();
  if (!old_figures.empty()) c.old_median = Median(old_figures);
  if (!new_figures.empty()) c.new_median = Median(new_figures);
  if (!c.old_median || !c.new_median) return c;
  c.test = MannWhitney(new_figures, old_figures);
  if (!(*c.old_median > 0)) return c;  // no ratio to a build that ran no frames
  c.ratio = *c.new_median / *c.old_median;
  c.ci95 = RatioOfMediansInterval95(old_figures, new_figures);
  if (Significant(c) && *c.ratio >= 1.0 + threshold) c.verdict = Verdict::kFaster;
  if (Significant(c) && *c.ratio <= 1.0 - threshold) c.verdict = Verdict::kSlower;
  return c;
}

bool SlowerBeyond(const Comparison& c, double fraction) { return Significant(c) && c.ratio && *c.ratio < 1 - fraction; }

bool TooFewFigures(const Comparison& c) {
  return c.old_count < kRatioIntervalMinCount || c.new_count < kRatioIntervalMinCount;
}

}  // namespace vorlent
