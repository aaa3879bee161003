#include "app/view/frm_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "ai/route_trace.h"
#include "app/cli/file_text.h"
#include "app/cli/json_text.h"
#include "app/run/scenario_json.h"
#include "app/run/scenario_run.h"
#include "app/view/legend_panel.h"
#include "shell/qt_platform.h"
#include "shell/virtual_keys.h"
#include "sim/frame_step.h"

namespace vorlent {

namespace {

constexpr std::int64_t kSliceNs = 4'000'000;  // fastest: frames run back to back this long between events
constexpr int kMostFramesBehind = 5;          // real time: frames made up at once after a stall
// The zooms that the keys and the wheel step through.
constexpr std::array<double, 17> kZoomSteps{0.05, 0.1,  0.15, 0.2, 0.25, 0.33, 0.5, 0.67, 0.75,
                                            1,    1.25, 1.5,  2,   3,    4,    6,   8};
// What the window keeps free of the screen for the window manager's frame
// until the frame is known.
constexpr int kFrameAllowanceW = 16, kFrameAllowanceH = 48;
constexpr int kNoteMs = 6000;  // how long a note stays in the status line
// The shortest text of one frame's keys in a scenario: {"down": [1], "frame": 1}, .
constexpr std::int64_t kLeastKeyEntryBytes = 28;

std::string TooLarge(const std::string& path) {
  return "cannot write the recording " + path + ": it would be larger than the " +
         std::to_string(kMaxScenarioBytes / (1024 * 1024)) +
         " MiB a scenario may hold (keys held in too many frames; at full speed that is seconds)";
}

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

// The largest whole zoom up to 4 at which the picture stays within about
// 800 pixels: a small map is shown large.
double UsualZoom(QSize base) {
  const int side = std::max(base.width(), base.height());
  return std::clamp(800 / std::max(side, 1), 1, 4);
}

// Why the wave of `tank` does not show, when it does not.
QString WaveNote(const World& world, i16 tank) {
  if (tank < kFirstTracedTank) {
    return ": not traced by the AI (it traces tanks " + QString::number(kFirstTracedTank) + " to " +
           QString::number(kTanks) + ")";
  }
  if (!world.RouteTable(tank).Grid.exists()) return ": none yet (traced in every frame from the first on)";
  return "";
}

QString CellNote(const World& world, i16 wave_tank, int col, int row) {
  const std::uint8_t* tile = world.Map.Find(col, row);
  QString text = "column " + QString::number(col) + ", row " + QString::number(row) + ": tile " +
                 (tile != nullptr ? QString::number(*tile) : QString("none"));
  if (!world.RouteTable.InRange(wave_tank) || !world.RouteTable(wave_tank).Grid.exists()) return text;
  const std::uint8_t* code = world.RouteTable(wave_tank).Grid.Find(col, row);
  if (code == nullptr) return text;
  switch (*code) {
    case kGridWall: return text + ", a wall to the wave";
    case kGridOpen: return text + ", not reached";
    case kGridTank: return text + ", the tank's cell";
    case kGridTarget: return text + ", the target";
    default: return text + ", distance " + QString::number(*code);
  }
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

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* row = new QHBoxLayout();
  scroll_ = new QScrollArea(central);
  scroll_->setObjectName("scrWorld");
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  scroll_->setFocusPolicy(Qt::NoFocus);
  view_ = new WorldView(scroll_);
  view_->setObjectName("picWorld");
  view_->ShowWorld(session_.world(), 0, std::nullopt);
  view_->SetZoom(1);
  scroll_->setWidget(view_);
  scroll_->viewport()->installEventFilter(this);
  row->addWidget(scroll_, 1);
  legend_ = new LegendPanel(central);
  legend_scroll_ = new QScrollArea(central);
  legend_scroll_->setObjectName("scrLegend");
  legend_scroll_->setWidget(legend_);
  legend_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  legend_scroll_->setFixedWidth(legend_->sizeHint().width() + legend_scroll_->verticalScrollBar()->sizeHint().width() +
                                2 * legend_scroll_->frameWidth());
  legend_scroll_->setFocusPolicy(Qt::NoFocus);
  legend_->Show(&view_->shown_world(), 0);
  row->addWidget(legend_scroll_);
  layout->addLayout(row, 1);
  error_ = new QLabel(central);
  error_->setObjectName("lblError");
  error_->setWordWrap(true);
  error_->setStyleSheet("color: #b00000; font-weight: bold;");
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  error_->setFocusPolicy(Qt::NoFocus);
  error_->hide();
  layout->addWidget(error_);
  setCentralWidget(central);

  view_->on_hover = [this](int col, int row) { Hover(col, row); };
  view_->on_click = [this](i16 tank) { ClickTank(tank); };
  view_->on_wheel = [this](int steps, QPoint at) {
    double zoom = view_->zoom();
    for (int k = 0; k < std::abs(steps); ++k) {
      const auto next = steps > 0 ? std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), zoom * 1.001)
                                  : std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), zoom / 1.001);
      if (steps > 0 && next != kZoomSteps.end()) zoom = *next;
      if (steps < 0 && next != kZoomSteps.begin()) zoom = *std::prev(next);
    }
    ZoomAround(zoom, at);
  };

  CreateActions();
  CreateStatusLine();
  StartTimers();
  FitOnScreen();
  view_->setFocus();
  SchedulePlay();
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
  // The button keeps one width for both of its texts, so nothing after it
  // moves when it toggles.
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(play_))) {
    int width = 0;
    for (const char* text : {"Pause (F5)", "Play (F5)"}) {
      play_->setText(text);
      width = std::max(width, button->sizeHint().width());
    }
    button->setFixedWidth(width);
  }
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
  wave_box_->setToolTip("Wave overlay (F9, or click a tank)");
  connect(wave_box_, &QComboBox::activated, this, [this](int index) { SetWaveTank(static_cast<i16>(index)); });
  bar->addWidget(wave_box_);
  QAction* next_wave = new QAction("Next wave", this);
  next_wave->setShortcut(Qt::Key_F9);
  connect(next_wave, &QAction::triggered, this, &FrmView::NextWaveTank);
  addAction(next_wave);
  bar->addSeparator();
  QAction* zoom_out = bar->addAction("Zoom out (-)", this, &FrmView::ZoomOut);
  zoom_out->setObjectName("actZoomOut");
  zoom_out->setShortcut(Qt::Key_Minus);
  QAction* zoom_in = bar->addAction("Zoom in (+)", this, &FrmView::ZoomIn);
  zoom_in->setObjectName("actZoomIn");
  zoom_in->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
  QAction* fit = bar->addAction("Fit (0)", this, &FrmView::FitToWindow);
  fit->setObjectName("actFit");
  fit->setShortcut(Qt::Key_0);
  QAction* actual = new QAction("Actual size", this);
  actual->setShortcut(Qt::Key_1);
  connect(actual, &QAction::triggered, this, [this] { SetZoom(1); });
  addAction(actual);
  bar->addSeparator();
  QAction* help = bar->addAction("Keys (F1)", this, &FrmView::ToggleHelp);
  help->setObjectName("actHelp");
  help->setShortcuts({QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Question)});
  QAction* legend = new QAction("Legend", this);
  legend->setShortcut(Qt::Key_F2);
  connect(legend, &QAction::triggered, this, &FrmView::ToggleLegend);
  addAction(legend);
  QAction* record = new QAction("Write the recording", this);
  record->setShortcut(Qt::Key_F10);
  connect(record, &QAction::triggered, this, [this] { SaveRecording(); });
  addAction(record);
  // The toolbar never takes the keyboard: Space, Enter and the arrows
  // belong to the player slots.
  bar->setFocusPolicy(Qt::NoFocus);
  for (QWidget* w : bar->findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
}

std::vector<KeyHelp> FrmView::KeyList() const {
  std::vector<KeyHelp> keys{
      {"F1, ?", "this list of keys (again: hide it)"},
      {"F2", "the legend beside the picture: show or hide"},
      {"F5", "play or pause"},
      {"F6", "one frame (pauses)"},
      {"F7", "next speed: 30, 60 frames/s, as fast as possible"},
      {"F8", "restart from the first frame"},
      {"F9", "the wave of the next tank that has one"},
      {"F10", options_.record_path.empty() ? "write the recording (needs --record FILE)"
                                           : "write the recording to " + QString::fromStdString(options_.record_path)},
      {"+, =", "zoom in"},
      {"-", "zoom out"},
      {"0", "fit the picture to the window (follows resizing)"},
      {"1", "actual size"},
      {"mouse wheel", "zoom in or out at the pointer"},
      {"click a tank", "show its wave"},
      {"point at a cell", "its column, row, tile (and distance) below"},
  };
  // The slots' keys, as the start world sets them.
  const World& world = session_.start();
  for (int i = 1; i <= kTanks; ++i) {
    const PlayerSlot& slot = world.PlayerTable(i);
    if (slot.Active == 0) continue;
    QString names;
    for (const i16 code : {slot.KeyUp, slot.KeyDown, slot.KeyLeft, slot.KeyRight})
      names += (names.isEmpty() ? "" : " ") + VirtualKeyName(code);
    keys.push_back({names + ", " + VirtualKeyName(slot.KeyFire), "steer tank " + QString::number(i) + ", fire"});
  }
  return keys;
}

void FrmView::CreateStatusLine() {
  // Under the picture rather than in a status bar: the frame shown and the
  // cell pointed at, then the last second's costs.
  status_ = new QLabel(centralWidget());
  status_->setObjectName("lblStatus");
  status_->setFocusPolicy(Qt::NoFocus);
  status_->setWordWrap(true);
  status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 4 + 4);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  centralWidget()->layout()->addWidget(status_);
  UpdateStatistics();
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
  connect(stats_timer_, &QTimer::timeout, this, &FrmView::UpdateStatistics);
  stats_timer_->start();
}

QSize FrmView::Chrome() const {
  // Everything around the picture: margins, frames, the legend, the
  // toolbar and the status line.
  const QMargins m = centralWidget()->layout()->contentsMargins();
  const int spacing = centralWidget()->layout()->spacing();
  const int frame = 2 * scroll_->frameWidth();
  int width = frame + m.left() + m.right();
  if (legend_scroll_->isVisibleTo(this) || !isVisible()) width += spacing + legend_scroll_->width();
  int height = frame + m.top() + m.bottom() + spacing + status_->minimumHeight();
  for (const QToolBar* bar : findChildren<QToolBar*>()) height += bar->sizeHint().height();
  return QSize(width, height);
}

QSize FrmView::WindowSizeFor(double zoom) const {
  const QSize base = view_->BaseSize();
  const QSize chrome = Chrome();
  const int legend = legend_scroll_->isVisibleTo(this) || !isVisible() ? legend_->sizeHint().height() : 0;
  const int width = static_cast<int>(std::lround(base.width() * zoom)) + chrome.width();
  const int height = std::max(static_cast<int>(std::lround(base.height() * zoom)), legend) + chrome.height();
  return QSize(std::max(width, minimumSizeHint().width()), std::max(height, 200));
}

void FrmView::FitOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QSize room = available.size() - QSize(kFrameAllowanceW, kFrameAllowanceH);
  const QSize base = view_->BaseSize();
  double zoom = options_.zoom > 0 ? options_.zoom : UsualZoom(base);
  const QSize wanted = WindowSizeFor(zoom);
  if (options_.zoom <= 0 && (wanted.width() > room.width() || wanted.height() > room.height())) {
    // Too large for the screen at the usual zoom: as large as fits.
    const QSize chrome = Chrome();
    zoom = std::min(static_cast<double>(room.width() - chrome.width()) / base.width(),
                    static_cast<double>(room.height() - chrome.height()) / base.height());
    fit_ = true;
  }
  view_->SetZoom(zoom);
  const QSize size = WindowSizeFor(view_->zoom()).boundedTo(room);
  resize(size);
  move(available.x() + (available.width() - size.width() - kFrameAllowanceW) / 2 + kFrameAllowanceW / 2,
       available.y() + std::max(0, (available.height() - size.height() - kFrameAllowanceH) / 2));
  if (fit_) FitToWindow();
}

void FrmView::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (placed_) return;
  placed_ = true;
  // Once framed: the frame too stays within the screen.
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const QRect outer = frameGeometry();
  const QSize over(std::max(0, outer.width() - available.width()), std::max(0, outer.height() - available.height()));
  if (over.width() > 0 || over.height() > 0) resize(size() - over);
  QRect now = frameGeometry();
  now.moveLeft(
      std::clamp(now.left(), available.left(), std::max(available.left(), available.right() - now.width() + 1)));
  now.moveTop(std::clamp(now.top(), available.top(), std::max(available.top(), available.bottom() - now.height() + 1)));
  if (now.topLeft() != frameGeometry().topLeft()) move(now.topLeft());
}

bool FrmView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && fit_) ApplyFit();
  return QMainWindow::eventFilter(watched, event);
}

void FrmView::closeEvent(QCloseEvent* event) {
  if (!options_.record_path.empty()) SaveRecording();
  QMainWindow::closeEvent(event);
}

void FrmView::SchedulePlay() {
  view_->SetPaused(!playing_, session_.failure() ? "stopped: run-time error" : "paused");
  ComposeStatus();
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
  view_->SetWaveTank(wave_tank_);
  legend_->Show(&view_->shown_world(), wave_tank_);
  Note("");
}

void FrmView::NextWaveTank() {
  // The next tank after the one shown that has a wave, else none.
  const World& world = view_->shown_world();
  for (int t = wave_tank_ + 1; t <= kTanks; ++t) {
    if (world.RouteTable(t).Grid.exists()) return SetWaveTank(static_cast<i16>(t));
  }
  bool any = false;
  for (int t = 1; t <= kTanks; ++t) any = any || world.RouteTable(t).Grid.exists();
  SetWaveTank(0);
  if (!any) {
    Note("no tank has a wave yet: the AI traces tanks " + QString::number(kFirstTracedTank) + " to " +
         QString::number(kTanks) + " in every frame from the first on");
  }
}

void FrmView::ClickTank(i16 tank) {
  if (tank != 0) SetWaveTank(tank);
}

void FrmView::ZoomAround(double zoom, QPoint at) {
  fit_ = false;
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The game point under `at` stays where it is on the screen.
  const double old_zoom = view_->zoom();
  const QPoint on_screen = view_->mapTo(scroll_->viewport(), at);
  view_->SetZoom(zoom);
  scroll_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(at.x() / old_zoom * view_->zoom())) -
                                           on_screen.x());
  scroll_->verticalScrollBar()->setValue(static_cast<int>(std::lround(at.y() / old_zoom * view_->zoom())) -
                                         on_screen.y());
  ComposeStatus();
}

void FrmView::SetZoom(double zoom) {
  const QPoint centre = view_->mapFrom(scroll_->viewport(), scroll_->viewport()->rect().center());
  ZoomAround(zoom, centre);
}

void FrmView::ZoomIn() {
  const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), view_->zoom() * 1.001);
  SetZoom(next != kZoomSteps.end() ? *next : kZoomSteps.back());
}

void FrmView::ZoomOut() {
  const auto next = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), view_->zoom() / 1.001);
  SetZoom(next != kZoomSteps.begin() ? *std::prev(next) : kZoomSteps.front());
}

void FrmView::FitToWindow() {
  fit_ = true;
  // No scroll bars while fitting: they would take room from the picture.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ApplyFit();
}

void FrmView::ApplyFit() {
  const QSize room = scroll_->viewport()->size();
  const QSize base = view_->BaseSize();
  if (room.isEmpty() || base.isEmpty()) return;
  view_->SetZoom(
      std::min(static_cast<double>(room.width()) / base.width(), static_cast<double>(room.height()) / base.height()));
  ComposeStatus();
}

void FrmView::ToggleHelp() { view_->SetHelp(view_->help_shown() ? std::vector<KeyHelp>{} : KeyList()); }

void FrmView::ToggleLegend() { legend_scroll_->setVisible(!legend_scroll_->isVisible()); }

void FrmView::Hover(int col, int row) {
  hover_col_ = col;
  hover_row_ = row;
  ComposeStatus();
}

void FrmView::Note(const QString& note) {
  // A note is news: it goes after a few seconds.
  note_ = note;
  ++note_serial_;
  if (!note.isEmpty()) {
    QTimer::singleShot(kNoteMs, this, [this, serial = note_serial_] {
      if (serial == note_serial_) Note("");
    });
  }
  ComposeStatus();
}

bool FrmView::SaveRecording() {
  record_error_ = WriteRecording();
  Note(record_error_.empty() ? "recorded " + QString::number(session_.played_frames()) + " frames to " +
                                   QString::fromStdString(options_.record_path)
                             : QString::fromStdString(record_error_));
  return record_error_.empty();
}

std::string FrmView::WriteRecording() const {
  if (options_.record_path.empty()) return "no recording asked for (view ... --record FILE.json)";
  // Judged before the text is made, which would cost as much memory again.
  if (session_.played_key_frames() * kLeastKeyEntryBytes > static_cast<std::int64_t>(kMaxScenarioBytes))
    return TooLarge(options_.record_path);
  const std::string text =
      JsonText(ScenarioJson(session_.start(), session_.played_frames(), session_.played_keys())) + "\n";
  if (text.size() > kMaxScenarioBytes) return TooLarge(options_.record_path);
  std::string error;
  return WriteWholeFile(options_.record_path, text, error, "the recording ") ? "" : error;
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
  // The picture, the legend and the status line show one copy of the world.
  view_->ShowWorld(session_.world(), session_.frame(), session_.failure());
  legend_->Show(&view_->shown_world(), wave_tank_);
  ComposeStatus();
}

void FrmView::ComposeStatus() {
  if (status_ == nullptr) return;
  QString line = "frame " + QString::number(view_->shown_frame());
  if (session_.failure()) {
    line += "  stopped: run-time error " + QString::number(session_.failure()->number);
  } else if (!playing_) {
    line += "  paused";
  }
  if (wave_tank_ != 0)
    line += "  wave of tank " + QString::number(wave_tank_) + WaveNote(view_->shown_world(), wave_tank_);
  line += "  zoom " + QString::number(view_->zoom() * 100, 'f', 0) + "%" + (fit_ ? " (fit)" : "");
  if (!note_.isEmpty()) line += "  -  " + note_;
  line += "\n";
  line += hover_col_ != 0 ? CellNote(view_->shown_world(), wave_tank_, hover_col_, hover_row_)
                          : QString("point at a cell for its column, row and tile; F1: keys");
  status_->setText(line + "\n" + statistics_);
}

void FrmView::UpdateStatistics() {
  const double elapsed_ns = std::max<double>(static_cast<double>(second_.nsecsElapsed()), 1.0);
  second_.restart();
  const PhaseCosts costs = session_.TakePhaseCosts();
  const WorldView::PaintCost paint = view_->TakePaintCost();
  QString text = "last second: " + QString::number(frames_in_second_) + " frames, running " +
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
  statistics_ = text;
  frames_in_second_ = 0;
  step_ns_ = 0;
  ComposeStatus();
}

QString FrmView::status_text() const { return status_->text(); }

QString FrmView::error_text() const { return error_->text(); }

}  // namespace vorlent
