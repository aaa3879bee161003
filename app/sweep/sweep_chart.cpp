#include "app/sweep/sweep_chart.h"

#include <QApplication>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QPen>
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
  axis->setLabelFormat("%.0f");
  axis->setMinorTickCount(8);
  axis->setMinorGridLinePen(QPen(QColor(0xF0, 0xF0, 0xF0)));
  axis->setGridLinePen(QPen(QColor(0xC8, 0xC8, 0xC8)));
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
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
  }
  return chart;
}

std::vector<std::unique_ptr<QGraphicsSimpleTextItem>> LabelSweepPoints(QChart& chart) {
  constexpr qreal kGap = 7;
  // Marker squares first, so that no label covers a point.
  std::vector<QRectF> taken;
  std::vector<std::pair<QPointF, QString>> points;
  for (QAbstractSeries* series : chart.series()) {
    const auto* scatter = qobject_cast<QScatterSeries*>(series);
    if (scatter == nullptr || scatter->count() == 0) continue;
    const QPointF at = chart.mapToPosition(scatter->at(0), series);
    const qreal r = scatter->markerSize() / 2;
    taken.emplace_back(at - QPointF(r, r), QSizeF(2 * r, 2 * r));
    points.emplace_back(at, scatter->name());
  }
  std::vector<std::unique_ptr<QGraphicsSimpleTextItem>> labels;
  for (const auto& [at, name] : points) {
    auto label = std::make_unique<QGraphicsSimpleTextItem>(name, &chart);
    label->setBrush(QColor(0x30, 0x30, 0x30));
    const QSizeF size = label->boundingRect().size();
    // Above, below, right, left: the first place that is free and inside
    // the chart; above when none is.
    const QPointF places[] = {
        {at.x() - size.width() / 2, at.y() - kGap - size.height()},
        {at.x() - size.width() / 2, at.y() + kGap},
        {at.x() + kGap + 2, at.y() - size.height() / 2},
        {at.x() - kGap - 2 - size.width(), at.y() - size.height() / 2},
    };
    QRectF chosen(places[0], size);
    for (const QPointF& place : places) {
      const QRectF rect(place, size);
      const bool free = std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(rect); });
      if (free && chart.rect().contains(rect)) {
        chosen = rect;
        break;
      }
    }
    label->setPos(chosen.topLeft());
    taken.push_back(chosen);
    labels.push_back(std::move(label));
  }
  return labels;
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
  const auto labels = LabelSweepPoints(chart);
  const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The view took the chart into its scene; hand it back to the caller.
  view.setChart(new QChart);
  return image;
}

}  // namespace vorlent
