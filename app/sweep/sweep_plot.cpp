#include "app/sweep/sweep_plot.h"

#include <QBuffer>
#include <QByteArray>

#include "app/cli/file_text.h"
#include "app/sweep/sweep_chart.h"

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
  // The image writer does not report a failed write or close of its file,
  // so the plot is encoded in memory and written through a checked output.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG")) {
    error = "cannot draw the plot " + path;
    return false;
  }
  std::string reason;  // "cannot write PATH: why"
  if (WriteWholeFile(path, {png.constData(), static_cast<std::size_t>(png.size())}, reason)) return true;
  error = "cannot write the plot " + reason.substr(std::string_view("cannot write ").size());
  return false;
}

}  // namespace vorlent
