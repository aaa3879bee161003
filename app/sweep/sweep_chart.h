// The Qt Charts side of the sweep plot, apart so that tests can look at the
// chart itself.
#pragma once

#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QSize>
#include <QtCharts/QChart>
#include <memory>
#include <vector>

#include "app/sweep/sweep_plot.h"

namespace vorlent {

// Makes sure a QApplication exists (offscreen unless a platform is set);
// false when another kind of application object is already there.
bool SweepChartReady();

// One scatter series per point (one point each, named by its label)
// on a logarithmic cells axis and a logarithmic ns-per-frame axis.
std::unique_ptr<QChart> BuildSweepChart(const std::vector<PlotPoint>& points);

// Places each point's name beside it where it covers no other point or
// label (above, below, right or left); the labels are items of the chart
// and go when they are dropped. Needs the chart laid out.
std::vector<std::unique_ptr<QGraphicsSimpleTextItem>> LabelSweepPoints(QChart& chart);

// The chart, with its labels, drawn through a QChartView into an image of `size`.
QImage RenderSweepChart(QChart& chart, QSize size);

// The colour of every point's marker.
inline constexpr QRgb kSweepPointColour = 0xFF1F5FBF;

}  // namespace vorlent
