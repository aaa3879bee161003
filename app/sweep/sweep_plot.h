// The picture of a sweep: frame cost against grid cells on log-log axes,
// one labelled point per map. Drawn with Qt Charts where the build has it.
#pragma once

#include <string>
#include <vector>

namespace vorlent {

struct PlotPoint {
  std::string label;    // shown beside the point
  double cells = 0;     // width x height, > 0
  double frame_ns = 0;  // > 0
};

struct PlotSize {
  int width = 960;  // pixels
  int height = 640;
};

// False in a build without Qt Charts: the stub cannot draw.
bool SweepPlotAvailable();

// Draws the points offscreen and writes the PNG file; false with a one-line
// reason in `error` (no Qt Charts, no points, the file not written).
bool SaveSweepPlot(const std::vector<PlotPoint>& points, PlotSize size, const std::string& path, std::string& error);

}  // namespace vorlent
