// The sweep plot drawn with Qt Charts: the chart's points and axes, and the
// picture's size and points.
#include "app/sweep/sweep_plot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QtCharts/QChartView>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <set>

#include "app/sweep/sweep_chart.h"
#include "tests/support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, which Qt uses to find fonts for the labels, keeps its
// configuration until exit without freeing it; that is not our leak. (In
// ai_test the trace picture's library says the same.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace vorlent {
namespace {

const std::vector<PlotPoint> kPoints = {
    {"death", 300, 12000}, {"maze-63", 4225, 10000}, {"arena-256", 65536, 400000}, {"arena-1024", 1048576, 1.2e6}};

// Connected groups of pixels of exactly the marker colour.
int MarkerBlobs(const QImage& image) {
  std::set<std::pair<int, int>> seen;
  int blobs = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != kSweepPointColour || seen.count({x, y})) continue;
      ++blobs;
      std::vector<std::pair<int, int>> todo{{x, y}};
      seen.insert({x, y});
      while (!todo.empty()) {
        const auto [cx, cy] = todo.back();
        todo.pop_back();
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = cx + dx, ny = cy + dy;
          if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height()) continue;
          if (image.pixel(nx, ny) != kSweepPointColour || !seen.insert({nx, ny}).second) continue;
          todo.push_back({nx, ny});
        }
      }
    }
  }
  return blobs;
}

TEST(SweepChart, OneLabelledPointPerMapOnLogLogAxes) {
  ASSERT_TRUE(SweepChartReady());
  const std::unique_ptr<QChart> chart = BuildSweepChart(kPoints);
  const QList<QAbstractSeries*> series = chart->series();
  ASSERT_EQ(series.size(), 4);
  for (int i = 0; i < 4; ++i) {
    const auto* scatter = qobject_cast<QScatterSeries*>(series[i]);
    ASSERT_NE(scatter, nullptr);
    ASSERT_EQ(scatter->count(), 1);
    EXPECT_EQ(scatter->name().toStdString(), kPoints[i].label);
    EXPECT_EQ(scatter->at(0), QPointF(kPoints[i].cells, kPoints[i].frame_ns));
  }
  for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
    const QList<QAbstractAxis*> axes = chart->axes(o);
    ASSERT_EQ(axes.size(), 1);
    const auto* log = qobject_cast<QLogValueAxis*>(axes[0]);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->base(), 10.0);
  }
  // Whole decades that hold every point.
  const auto* x = qobject_cast<QLogValueAxis*>(chart->axes(Qt::Horizontal)[0]);
  EXPECT_EQ(x->min(), 100);
  EXPECT_EQ(x->max(), 1e7);
}

TEST(SweepPlot, PngOfTheSizeAskedShowsOnePointPerMap) {
  const testing::TempDir dir;
  for (const PlotSize size : {PlotSize{960, 640}, PlotSize{400, 700}}) {
    const std::string path = (dir.path() / "plot.png").string();
    std::string error;
    ASSERT_TRUE(SaveSweepPlot(kPoints, size, path, error)) << error;
    const QImage image(QString::fromStdString(path), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), size.width);
    EXPECT_EQ(image.height(), size.height);
    EXPECT_EQ(MarkerBlobs(image), 4);
  }
}

TEST(SweepPlot, LabelsOfNearbyPointsDoNotOverlap) {
  ASSERT_TRUE(SweepChartReady());
  const std::unique_ptr<QChart> chart =
      BuildSweepChart({{"den201d-small", 459, 1400}, {"den407-crop", 414, 1350}, {"death", 300, 12000}});
  // Lays the chart out and keeps the labels while they are looked at.
  QChartView view(chart.get());
  view.resize(960, 640);
  view.show();
  QCoreApplication::processEvents();
  const auto labels = LabelSweepPoints(*chart);
  view.setChart(new QChart);
  ASSERT_EQ(labels.size(), 3u);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      EXPECT_FALSE(labels[i]->sceneBoundingRect().intersects(labels[j]->sceneBoundingRect()))
          << labels[i]->text().toStdString() << " / " << labels[j]->text().toStdString();
    }
  }
}

TEST(SweepPlot, NoPointsIsRefused) {
  std::string error;
  EXPECT_FALSE(SaveSweepPlot({}, PlotSize{}, "/dev/null", error));
  EXPECT_NE(error.find("nothing to plot"), std::string::npos);
}

}  // namespace
}  // namespace vorlent
