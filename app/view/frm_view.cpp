/*
 * The window that plays a session and shows it. One timer runs the frames that are due and another
 * refreshes the picture; they meet in dirty_, which StepAndWatch sets and RefreshPicture clears,
 * so the speed of play does not depend on the speed of drawing. Key events reach keys_ through a
 * filter on the whole application, and the session is given that same table. Closing the window
 * writes the played keys as a scenario if a recording path was given.
 */
#include "app/view/frm_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/cli/file_text.h"
#include "app/cli/json_text.h"
#include "app/run/scenario_json.h"
#include "app/run/scenario_run.h"
#include "app/view/frame_strip.h"
#include "app/view/legend_panel.h"
#include "shell/qt_platform.h"

namespace vorlent {

namespace {

constexpr std::int64_t kSliceNs = 4'000'000;  // fastest: frames run back to back this long between events
constexpr int kMostFramesBehind = 5;          // real time: frames made up at once after a stall
// The shortest text of one frame's keys in a scenario: {"down": [1], "frame": 1}, .
constexpr std::int64_t kLeastKeyEntryBytes = 28;

std::string TooLarge(const std::string& path) {
  return "cannot write the recording " + path + ": it would be larger than the " +
         std::to_string(kMaxScenarioBytes / (1024 * 1024)) +
         " MiB a scenario may hold (keys held in too many frames; at full speed that is seconds)";
}

std::int64_t FramePeriodNs(ViewSpeed speed) {
  // About 33.3 ms for k30 and 16.7 ms otherwise; RunDueFrames deals with kFastest before it asks
  // for a period.
  return speed == ViewSpeed::k30 ? 1'000'000'000 / 30 : 1'000'000'000 / 60;
}

// How often the picture is refreshed: the screen's rate (60 Hz when the
// platform does not tell).
int RefreshIntervalMs() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // A rate below 10 Hz counts as not told.
  const double hz = screen != nullptr && screen->refreshRate() >= 10 ? screen->refreshRate() : 60.0;
  // 60 Hz gives 17 ms and 144 Hz gives 7. The floor of 1 matters because a timer of 0 would fire
  // on every pass of the event loop.
  return std::max(1, static_cast<int>(std::lround(1000.0 / hz)));
}

}  // namespace

FrmView::FrmView(const World& start, KeyScript script, const ViewOptions& options)
    : filter_(std::make_unique<KeyStateFilter>(keys_)),
      session_(start, std::move(script), keys_),
      options_(options),
      speed_(options.speed) {
  setObjectName("frmView");
  setWindowTitle(QString::fromStdString("AI_Test view - " + options.name));
  // Every key event of the application reaches the key-state table.
  QCoreApplication::instance()->installEventFilter(filter_.get());

  // Has to come first: it creates view_, on which the callbacks below are set.
  CreateCentralArea();
  view_->on_hover = [this](int col, int row, i16 tank) { Hover(col, row, tank); };
  view_->on_drag = [this](QPoint by) { Pan(by); };
  view_->on_click = [this](i16 tank) { ClickTank(tank); };
  view_->on_wheel = [this](int steps, QPoint at) { WheelZoom(steps, at); };

  CreateActions();
  CreateStatusLine();
  StartTimers();
  FitOnScreen();
  view_->setFocus();
  SchedulePlay();
  // Play begins last, when picture, actions and timers all exist.
  if (options.play) TogglePlay();
}

FrmView::~FrmView() {
  // The filter belongs to this window but is installed on the application, so it is taken off
  // before it is destroyed; the application may already be gone.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(filter_.get());
}

void FrmView::CreateCentralArea() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* row = new QHBoxLayout();
  // The picture is made before the legend, which reads view_->shown_world() further down.
  row->addLayout(CreatePicture(central), 1);
  legend_ = new LegendPanel(central);
  legend_scroll_ = new QScrollArea(central);
  legend_scroll_->setObjectName("scrLegend");
  legend_scroll_->setWidget(legend_);
  // No horizontal bar is needed, as FitLegend keeps the area as wide as the text.
  legend_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  legend_scroll_->setFocusPolicy(Qt::NoFocus);
  legend_->Show(&view_->shown_world(), 0);
  FitLegend();
  row->addWidget(legend_scroll_);
  layout->addLayout(row, 1);
  error_ = new QLabel(central);
  error_->setObjectName("lblError");
  error_->setWordWrap(true);
  error_->setStyleSheet("color: #b00000; font-weight: bold;");
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Must follow setTextInteractionFlags, which for text selectable by mouse sets a click focus
  // policy; a click on the error would then take the keyboard from the picture.
  error_->setFocusPolicy(Qt::NoFocus);
  error_->hide();
  layout->addWidget(error_);
  setCentralWidget(central);
}

QLayout* FrmView::CreatePicture(QWidget* central) {
  scroll_ = new QScrollArea(central);
  scroll_->setObjectName("scrWorld");
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  scroll_->setFocusPolicy(Qt::NoFocus);
  view_ = new WorldView(scroll_);
  view_->setObjectName("picWorld");
  // Gives the view a world at once, so that the legend has one to show before the first refresh.
  view_->ShowWorld(session_.world(), 0, std::nullopt);
  view_->SetZoom(1);
  scroll_->setWidget(view_);
  // Events of the visible picture area pass through this window before the viewport gets them.
  scroll_->viewport()->installEventFilter(this);
  // The picture moves under a still pointer: the read-out follows.
  for (QScrollBar* bar : {scroll_->horizontalScrollBar(), scroll_->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] { view_->HoverAgain(); });
  // The picture and, under it, its strip in the window's own pixels.
  auto* column = new QVBoxLayout();
  column->setSpacing(0);
  column->addWidget(scroll_, 1);
  strip_ = new FrameStrip(central);
  column->addWidget(strip_);
  return column;
}

void FrmView::StartTimers() {
  // Started before any timer can fire, since RunDueFrames measures by this clock.
  clock_.start();
  second_.start();
  // Only set up and connected here, not started; the paint timer, in contrast, runs from now on,
  // also while play is paused.
  run_timer_ = new QTimer(this);
  run_timer_->setTimerType(Qt::PreciseTimer);
  connect(run_timer_, &QTimer::timeout, this, &FrmView::RunDueFrames);
  paint_timer_ = new QTimer(this);
  paint_timer_->setInterval(RefreshIntervalMs());
  connect(paint_timer_, &QTimer::timeout, this, &FrmView::RefreshPicture);
  paint_timer_->start();
  stats_timer_ = new QTimer(this);
  stats_timer_->setInterval(1000);
  connect(stats_timer_, &QTimer::timeout, this, &FrmView::UpdateStatistics);
  stats_timer_->start();
}

void FrmView::closeEvent(QCloseEvent* event) {
  // The window closes whether or not the writing succeeded; the reason for a failure stays in
  // record_error_.
  if (!options_.record_path.empty()) SaveRecording();
  QMainWindow::closeEvent(event);
}

bool FrmView::SaveRecording() {
  // Cleared first, so that an earlier failure does not outlive a later success.
  record_error_.clear();
  const bool written = WriteRecording(record_error_);
  Note(written ? "recorded " + QString::number(session_.played_frames()) + " frames to " +
                     QString::fromStdString(options_.record_path)
               : QString::fromStdString(record_error_));
  return written;
}

bool FrmView::WriteRecording(std::string& error) const {
  if (options_.record_path.empty()) {
    error = "no recording asked for (view ... --record FILE.json)";
    return false;
  }
  // Judged before the text is made, which would cost as much memory again.
  if (session_.played_key_frames() * kLeastKeyEntryBytes > static_cast<std::int64_t>(kMaxScenarioBytes)) {
    error = TooLarge(options_.record_path);
    return false;
  }
  const std::string text =
      JsonText(ScenarioJson(session_.start(), session_.played_frames(), session_.played_keys())) + "\n";
  // The first check is only a lower bound, at 28 bytes for each frame with keys; a recording that
  // passes it can still be too long, so the finished text is measured as well.
  if (text.size() > kMaxScenarioBytes) {
    error = TooLarge(options_.record_path);
    return false;
  }
  return WriteWholeFile(options_.record_path, text, error, "the recording ");
}

void FrmView::RunDueFrames() {
  if (speed_ == ViewSpeed::kFastest) {
    // Runs frames for about 4 ms and then returns to the event loop, so that keys, painting and
    // closing get their turn. The clock is read between frames, so one slow frame can overrun the
    // slice.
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
  // Runs each frame that is due. At 60 frames a second and 40 ms behind, three frames run and the
  // next is due about 10 ms from now; more than five periods behind, the due time was reset and
  // one frame runs.
  while (playing_ && next_due_ns_ <= now) {
    // Advanced by a whole period rather than set from now, so late timer ticks do not add up to a
    // slower rate.
    next_due_ns_ += period;
    if (!StepAndWatch()) break;
  }
}

// Runs one frame and tells the caller whether to go on. False can also mean that the frame ran but
// play has just paused.
bool FrmView::StepAndWatch() {
  QElapsedTimer timer;
  timer.start();
  const bool ran = session_.Step();
  // Only the step itself is timed, not the drawing or the handling of a stop.
  step_ns_ += timer.nsecsElapsed();
  // Set even when the step failed, so that the picture shows the world as the failure left it.
  dirty_ = true;
  if (!ran) {
    ShowStopped();
    return false;
  }
  ++frames_in_second_;
  // 0 means no pause frame. The test applies only during play, so a step made while paused is not
  // affected.
  if (playing_ && options_.pause_at > 0 && session_.frame() == options_.pause_at) {
    playing_ = false;
    SchedulePlay();
    return false;
  }
  return true;
}

void FrmView::ShowStopped() {
  // Cleared before SchedulePlay is called, as in StepAndWatch, so that it sees the new state.
  playing_ = false;
  SchedulePlay();
  // A session may also stop without a failure; then there is no error text to show.
  if (!session_.failure()) return;
  const RunFailure& failure = *session_.failure();
  // The frame at fault is the one after the last counted: with frame() at 41, the text names frame
  // 42.
  error_->setText(QString::fromStdString("Run-time error " + std::to_string(failure.number) + " at frame " +
                                         std::to_string(session_.frame() + 1) + ":\n" + failure.report));
  error_->show();
}

void FrmView::RefreshPicture() {
  // However many frames ran since the last tick, they cost one drawing, and an unchanged world
  // costs none.
  if (!dirty_) return;
  dirty_ = false;
  // The picture, the legend and the status line show one copy of the world.
  view_->ShowWorld(session_.world(), session_.frame(), session_.failure());
  // Must follow ShowWorld, which brings shown_world() up to date.
  legend_->Show(&view_->shown_world(), wave_tank_);
  // New legend text may need another width, so the fit comes after Show.
  FitLegend();
  UpdateMarks();
  ComposeStatus();
}

// The width always includes the vertical scroll bar, so the bar covers no text when it appears.
void FrmView::FitLegend() {
  // As wide as its text: a longer line (more frags) widens it.
  const int width = legend_->sizeHint().width() + legend_scroll_->verticalScrollBar()->sizeHint().width() +
                    2 * legend_scroll_->frameWidth();
  // The scroll area does not resize its widget by default, so the legend is resized by hand.
  if (legend_->size() != legend_->sizeHint()) legend_->resize(legend_->sizeHint());
  // Set only when it differs, which spares a new layout on each refresh.
  if (legend_scroll_->width() != width || legend_scroll_->minimumWidth() != width) legend_scroll_->setFixedWidth(width);
}

}  // namespace vorlent
