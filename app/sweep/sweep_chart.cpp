#include "app/sweep/sweep_chart.h"

#include <QApplication>
#include <QPainter>
#include <QtCharts/QChartView>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorlent {

namespace {

// Whole decades around the values, at least one decade wide.
std::pair<double, double> DecadesAround(double low, double high) {
  double from = std::pow(10.0, std::floor(std::log10(low)));
  double to = std::pow(10.0, std::ceil(std::log10(high)));
  if (to <= from) to = from * 10.0;
  return {from, to};
}

QLogValueAxis* LogAxis(const QString& title, double low, double high) {
  auto* axis = new QLogValueAxis;
  axis->setBase(10.0);
  axis->setTitleText(title);
  axis->setLabelFormat("%g");
  axis->setMinorTickCount(8);
  const auto [from, to] = DecadesAround(low, high);
  axis->setRange(from, to);
  return axis;
}

// Qt's notes on stderr (no runtime directory, the offscreen plugin's
// shortcomings) would mix into the command's output; while this lives only
// fatal messages pass.
class QuietQt {
 public:
  QuietQt()
      : previous_(qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
          if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
        })) {}
  ~QuietQt() { qInstallMessageHandler(previous_); }
  QuietQt(const QuietQt&) = delete;
  QuietQt& operator=(const QuietQt&) = delete;

 private:
  QtMessageHandler previous_;
};

}  // namespace

bool SweepChartReady() {
  if (QCoreApplication::instance() != nullptr) return qobject_cast<QApplication*>(QCoreApplication::instance());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "ai_test";
  static char* argv[] = {name, nullptr};
  const QuietQt quiet;
  // Lives until the process ends; Qt keeps the pointer.
  new QApplication(argc, argv);
  return true;
}

std::unique_ptr<QChart> BuildSweepChart(const std::vector<PlotPoint>& points) {
  auto chart = std::make_unique<QChart>();
  chart->setTitle("Frame cost against grid cells");
  chart->legend()->hide();
  chart->setBackgroundBrush(Qt::white);
  chart->setBackgroundRoundness(0);
  double min_cells = points.front().cells, max_cells = min_cells;
  double min_ns = points.front().frame_ns, max_ns = min_ns;
  for (const PlotPoint& p : points) {
    min_cells = std::min(min_cells, p.cells);
    max_cells = std::max(max_cells, p.cells);
    min_ns = std::min(min_ns, p.frame_ns);
    max_ns = std::max(max_ns, p.frame_ns);
  }
  QLogValueAxis* x = LogAxis("grid cells (width x height)", min_cells, max_cells);
  QLogValueAxis* y = LogAxis("ns per frame", min_ns, max_ns);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (const PlotPoint& p : points) {
    auto* series = new QScatterSeries;
    series->setName(QString::fromStdString(p.label));
    series->append(p.cells, p.frame_ns);
    series->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    series->setMarkerSize(11.0);
    series->setColor(QColor::fromRgb(kSweepPointColour));
    series->setBorderColor(QColor::fromRgb(kSweepPointColour));
    // The label is the whole format, where '@' starts a placeholder such as
    // @xPoint; a label's own '@' is shown as the full-width sign.
    QString label = QString::fromStdString(p.label);
    label.replace('@', QChar(0xFF20));
    series->setPointLabelsFormat(label);
    series->setPointLabelsVisible(true);
    series->setPointLabelsClipping(false);
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  return chart;
}

QImage RenderSweepChart(QChart& chart, QSize size) {
  const QuietQt quiet;
  QChartView view(&chart);
  view.setBackgroundBrush(Qt::white);
  view.setRenderHint(QPainter::Antialiasing);
  view.setFrameShape(QFrame::NoFrame);
  view.resize(size);
  // The chart lays itself out for the view's size only once the view has
  // been shown and its events served; offscreen, showing costs nothing.
  view.show();
  QCoreApplication::processEvents();
  const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The view took the chart into its scene; hand it back to the caller.
  view.setChart(new QChart);
  return image;
}

}  // namespace vorlent
