#include "app/sweep/sweep_plot.h"

#include "app/cli/file_text.h"
#include "app/sweep/sweep_chart.h"
#include "shell/png_bytes.h"

namespace vorlent {

bool SweepPlotAvailable() { return true; }

bool SaveSweepPlot(const std::vector<PlotPoint>& points, PlotSize size, const std::string& path, std::string& error) {
  if (points.empty()) {
    error = "no map was measured, so there is nothing to plot";
    return false;
  }
  if (!SweepChartReady()) {
    error = "cannot draw: the program already runs a Qt application without widgets";
    return false;
  }
  const std::unique_ptr<QChart> chart = BuildSweepChart(points);
  const QImage image = RenderSweepChart(*chart, QSize(size.width, size.height));
  std::string png;
  if (!EncodePng(image, png)) {
    error = "cannot draw the plot " + path;
    return false;
  }
  return WriteWholeFile(path, png, error, "the plot ", Durability::kRenamed);
}

}  // namespace vorlent
