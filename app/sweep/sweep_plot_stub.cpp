// The plot in a build without Qt Charts.
#include "app/sweep/sweep_plot.h"

namespace vorlent {

bool SweepPlotAvailable() { return false; }

bool SaveSweepPlot(const std::vector<PlotPoint>& /*points*/, PlotSize /*size*/, const std::string& /*path*/,
                   std::string& error) {
  error = "this build cannot draw (no Qt Charts)";
  return false;
}

}  // namespace vorlent
