/*
 * Draws the sweep's points into a PNG file, giving up with a one-line reason at the first step
 * that fails. The checks run in order: points to draw, room for Qt, the application object,
 * offscreen painting, then memory for the picture.
 */
#include "app/sweep/sweep_plot.h"

#include "app/cli/file_text.h"
#include "app/sweep/sweep_chart.h"
#include "shell/offscreen_painting.h"
#include "shell/png_bytes.h"

namespace vorlent {

bool SweepPlotAvailable() { return true; }

bool SaveSweepPlot(const std::vector<PlotPoint>& points, PlotSize size, const std::string& path, std::string& error) {
  if (points.empty()) {
    error = "no map was measured, so there is nothing to plot";
    return false;
  }
  std::string png, reason;
  // Must come before SweepChartReady, which may create the QApplication.
  if (!RoomToStartQt(reason)) {
    error = "cannot draw the plot " + path + ": " + reason;
    return false;
  }
  if (!SweepChartReady()) {
    error = "cannot draw: the program already runs a Qt application without widgets";
    return false;
  }
  // The view, its backing store, the grab and its conversion: about four
  // copies of the picture at once.
  const std::size_t bytes = std::size_t{4} * 4 * static_cast<std::size_t>(size.width) * size.height;
  if (!PrepareOffscreenPainting(reason)) {
    error = "cannot draw the plot " + path + ": " + reason;
    return false;
  }
  // At 960 x 640 this asks for 4 * 4 * 960 * 640 = 9830400 bytes.
  if (MemoryToSpare(bytes)) {
    const std::unique_ptr<QChart> chart = BuildSweepChart(points);
    const QImage image = RenderSweepChart(*chart, QSize(size.width, size.height));
    if (!image.isNull() && EncodePng(image, png))
      return WriteWholeFile(path, png, error, "the plot ", Durability::kRenamed);
  }
  // A null image and a failed encoding end here too.
  error = "cannot draw the plot " + path + ": out of memory for a plot of " + std::to_string(size.width) + " x " +
          std::to_string(size.height) + " pixels";
  return false;
}

}  // namespace vorlent
