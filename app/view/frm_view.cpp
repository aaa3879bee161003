#include "app/view/frm_view.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "shell/qt_platform.h"

namespace vorlent {

namespace {

constexpr std::int64_t kSliceNs = 4'000'000;  // fastest: frames run back to back this long between events
constexpr int kMostFramesBehind = 5;          // real time: frames made up at once after a stall

std::int64_t FramePeriodNs(ViewSpeed speed) {
  return speed == ViewSpeed::k30 ? 1'000'000'000 / 30 : 1'000'000'000 / 60;
}

QString Nanoseconds(double ns) {
  if (ns < 1000) return QString::number(ns, 'f', 0) + " ns";
  return QString::number(ns / 1000, 'f', 1) + " µs";
}

// How often the picture is refreshed: the screen's rate (60 Hz when the
// platform does not tell).
int RefreshIntervalMs() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double hz = screen != nullptr && screen->refreshRate() >= 10 ? screen->refreshRate() : 60.0;
  return std::max(1, static_cast<int>(std::lround(1000.0 / hz)));
}

}  // namespace

WorldView::WorldView(const ViewSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void WorldView::SetOptions(const WorldPictureOptions& options) {
  options_ = options;
  setFixedSize(WorldPictureSize(session_.world(), options_));
  update();
}

WorldView::PaintCost WorldView::TakePaintCost() { return std::exchange(cost_, PaintCost{}); }

void WorldView::paintEvent(QPaintEvent* /*event*/) {
  QElapsedTimer timer;
  timer.start();
  QPainter p(this);
  const World& world = session_.world();
  WorldPictureOptions options = options_;
  options.frame = session_.frame();
  if (session_.failure()) options.status = "run-time error " + std::to_string(session_.failure()->number);
  const std::string refusal = WorldPictureRefusal(world, options);
  if (refusal.empty()) {
    painter_.Paint(p, world, options);
  } else {
    p.fillRect(rect(), Qt::black);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QString::fromStdString(refusal));
  }
  cost_.ns += timer.nsecsElapsed();
  ++cost_.pictures;
}

FrmView::FrmView(const World& start, KeyScript script, const ViewOptions& options)
    : filter_(std::make_unique<KeyStateFilter>(keys_)),
      session_(start, std::move(script), keys_),
      options_(options),
      speed_(options.speed) {
  setObjectName("frmView");
  setWindowTitle(QString::fromStdString("AI_Test view - " + options.name));
  // Every key event of the application reaches the key-state table.
  QCoreApplication::instance()->installEventFilter(filter_.get());

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  view_ = new WorldView(session_, central);
  view_->setObjectName("picWorld");
  WorldPictureOptions picture;
  picture.scale = std::clamp(options.scale, 1, kMaxWorldScale);
  const std::string refusal = WorldPictureRefusal(start, picture);
  view_->SetOptions(picture);
  if (!refusal.empty()) view_->setFixedSize(480, 120);
  layout->addWidget(view_, 0, Qt::AlignCenter);
  error_ = new QLabel(central);
  error_->setObjectName("lblError");
  error_->setWordWrap(true);
  error_->setStyleSheet("color: #b00000; font-weight: bold;");
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  error_->setFocusPolicy(Qt::NoFocus);
  error_->hide();
  layout->addWidget(error_);
  setCentralWidget(central);

  CreateActions();
  CreateStatusLine();
  StartTimers();
  view_->setFocus();
  if (options.play) TogglePlay();
}

FrmView::~FrmView() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(filter_.get());
}

void FrmView::CreateActions() {
  QToolBar* bar = addToolBar("Run");
  bar->setObjectName("barRun");
  bar->setMovable(false);
  play_ = bar->addAction("Play (F5)", this, &FrmView::TogglePlay);
  play_->setObjectName("actPlay");
  play_->setShortcut(Qt::Key_F5);
  QAction* step = bar->addAction("One frame (F6)", this, &FrmView::StepOnce);
  step->setObjectName("actStep");
  step->setShortcut(Qt::Key_F6);
  speed_box_ = new QComboBox(bar);
  speed_box_->setObjectName("cboSpeed");
  speed_box_->addItems({"30 frames/s", "60 frames/s", "as fast as possible"});
  speed_box_->setCurrentIndex(static_cast<int>(speed_));
  speed_box_->setToolTip("Speed (F7)");
  connect(speed_box_, &QComboBox::activated, this, [this](int index) { SetSpeed(static_cast<ViewSpeed>(index)); });
  bar->addWidget(speed_box_);
  QAction* next_speed = new QAction("Next speed", this);
  next_speed->setShortcut(Qt::Key_F7);
  connect(next_speed, &QAction::triggered, this, &FrmView::NextSpeed);
  addAction(next_speed);
  QAction* restart = bar->addAction("Restart (F8)", this, &FrmView::Restart);
  restart->setObjectName("actRestart");
  restart->setShortcut(Qt::Key_F8);
  wave_box_ = new QComboBox(bar);
  wave_box_->setObjectName("cboWave");
  wave_box_->addItem("no wave");
  for (int t = 1; t <= kTanks; ++t) wave_box_->addItem("wave of tank " + QString::number(t));
  wave_box_->setToolTip("Wave overlay (F9)");
  connect(wave_box_, &QComboBox::activated, this, [this](int index) { SetWaveTank(static_cast<i16>(index)); });
  bar->addWidget(wave_box_);
  QAction* next_wave = new QAction("Next wave", this);
  next_wave->setShortcut(Qt::Key_F9);
  connect(next_wave, &QAction::triggered, this, &FrmView::NextWaveTank);
  addAction(next_wave);
  // The toolbar never takes the keyboard: Space, Enter and the arrows
  // belong to the player slots.
  bar->setFocusPolicy(Qt::NoFocus);
  for (QWidget* w : bar->findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
}

void FrmView::CreateStatusLine() {
  // Under the picture rather than in a status bar: two lines.
  status_ = new QLabel(centralWidget());
  status_->setObjectName("lblStatus");
  status_->setFocusPolicy(Qt::NoFocus);
  status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 2 + 4);
  centralWidget()->layout()->addWidget(status_);
  UpdateStatus();
}

void FrmView::StartTimers() {
  clock_.start();
  second_.start();
  run_timer_ = new QTimer(this);
  run_timer_->setTimerType(Qt::PreciseTimer);
  connect(run_timer_, &QTimer::timeout, this, &FrmView::RunDueFrames);
  paint_timer_ = new QTimer(this);
  paint_timer_->setInterval(RefreshIntervalMs());
  connect(paint_timer_, &QTimer::timeout, this, &FrmView::RefreshPicture);
  paint_timer_->start();
  stats_timer_ = new QTimer(this);
  stats_timer_->setInterval(1000);
  connect(stats_timer_, &QTimer::timeout, this, &FrmView::UpdateStatus);
  stats_timer_->start();
}

void FrmView::SchedulePlay() {
  if (!playing_) {
    run_timer_->stop();
    play_->setText("Play (F5)");
    return;
  }
  play_->setText("Pause (F5)");
  // Fastest: whenever the event loop is idle. Real time: often enough to
  // catch each frame's due time, which keeps the rate exact on average.
  run_timer_->setInterval(speed_ == ViewSpeed::kFastest ? 0 : 1);
  next_due_ns_ = clock_.nsecsElapsed();
  run_timer_->start();
}

void FrmView::TogglePlay() {
  playing_ = !playing_ && !session_.failure();
  SchedulePlay();
}

void FrmView::StepOnce() {
  if (playing_) {
    playing_ = false;
    SchedulePlay();
  }
  StepAndWatch();
  RefreshPicture();
}

void FrmView::Restart() {
  session_.Restart();
  error_->hide();
  error_->clear();
  dirty_ = true;
  SchedulePlay();
  RefreshPicture();
}

void FrmView::SetSpeed(ViewSpeed speed) {
  speed_ = speed;
  speed_box_->setCurrentIndex(static_cast<int>(speed));
  SchedulePlay();
}

void FrmView::NextSpeed() { SetSpeed(static_cast<ViewSpeed>((static_cast<int>(speed_) + 1) % 3)); }

void FrmView::SetWaveTank(i16 tank) {
  wave_tank_ = tank >= 1 && tank <= kTanks ? tank : 0;
  wave_box_->setCurrentIndex(wave_tank_);
  WorldPictureOptions picture;
  picture.scale = std::clamp(options_.scale, 1, kMaxWorldScale);
  picture.route_tank = wave_tank_;
  view_->SetOptions(picture);
}

void FrmView::NextWaveTank() {
  // The next tank after the one shown that has a wave, else none.
  const World& world = session_.world();
  for (int t = wave_tank_ + 1; t <= kTanks; ++t) {
    if (world.RouteTable(t).Grid.exists()) return SetWaveTank(static_cast<i16>(t));
  }
  SetWaveTank(0);
}

void FrmView::RunDueFrames() {
  if (speed_ == ViewSpeed::kFastest) {
    const std::int64_t end = clock_.nsecsElapsed() + kSliceNs;
    while (playing_ && clock_.nsecsElapsed() < end) {
      if (!StepAndWatch()) break;
    }
    return;
  }
  const std::int64_t period = FramePeriodNs(speed_);
  const std::int64_t now = clock_.nsecsElapsed();
  // After a stall (a dragged window, a slow machine) the rate starts afresh
  // instead of racing to catch up.
  if (now - next_due_ns_ > kMostFramesBehind * period) next_due_ns_ = now;
  while (playing_ && next_due_ns_ <= now) {
    next_due_ns_ += period;
    if (!StepAndWatch()) break;
  }
}

bool FrmView::StepAndWatch() {
  QElapsedTimer timer;
  timer.start();
  const bool ran = session_.Step();
  step_ns_ += timer.nsecsElapsed();
  dirty_ = true;
  if (!ran) {
    ShowStopped();
    return false;
  }
  ++frames_in_second_;
  if (playing_ && options_.pause_at > 0 && session_.frame() == options_.pause_at) {
    playing_ = false;
    SchedulePlay();
    return false;
  }
  return true;
}

void FrmView::ShowStopped() {
  playing_ = false;
  SchedulePlay();
  if (!session_.failure()) return;
  const RunFailure& failure = *session_.failure();
  error_->setText(QString::fromStdString("Run-time error " + std::to_string(failure.number) + " at frame " +
                                         std::to_string(session_.frame() + 1) + ":\n" + failure.report));
  error_->show();
}

void FrmView::RefreshPicture() {
  if (!dirty_) return;
  dirty_ = false;
  view_->update();
}

void FrmView::UpdateStatus() {
  const double elapsed_ns = std::max<double>(static_cast<double>(second_.nsecsElapsed()), 1.0);
  second_.restart();
  const ViewPhaseCosts costs = session_.TakePhaseCosts();
  const WorldView::PaintCost paint = view_->TakePaintCost();
  QString text = "frame " + QString::number(session_.frame()) +
                 "   last second: " + QString::number(frames_in_second_) + " frames, running " +
                 QString::number(100.0 * static_cast<double>(step_ns_) / elapsed_ns, 'f', 1) + "%, painting " +
                 QString::number(100.0 * static_cast<double>(paint.ns) / elapsed_ns, 'f', 1) + "% (" +
                 QString::number(paint.pictures) + " pictures)";
  if (costs.frames > 0) {
    text += "\nper frame:";
    for (int k = 0; k < kViewPhases; ++k) {
      text +=
          QString(" ") + kFramePhaseNames[static_cast<std::size_t>(k)] + " " +
          Nanoseconds(static_cast<double>(costs.ns[static_cast<std::size_t>(k)]) / static_cast<double>(costs.frames));
    }
  }
  status_->setText(text);
  frames_in_second_ = 0;
  step_ns_ = 0;
}

QString FrmView::status_text() const { return status_->text(); }

QString FrmView::error_text() const { return error_->text(); }

}  // namespace vorlent
