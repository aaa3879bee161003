// The view window's actions: the toolbar, the keys and what they do.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "app/view/frame_strip.h"
#include "app/view/frm_view.h"
#include "app/view/legend_panel.h"
#include "shell/virtual_keys.h"
#include "sim/frame_step.h"

namespace vorlent {

void FrmView::CreateActions() {
  QToolBar* bar = addToolBar("Run");
  bar->setObjectName("barRun");
  bar->setMovable(false);
  // Short names, the keys in the tool tips: the main actions stay on the
  // bar in a window of 700 pixels.
  play_ = bar->addAction("Play", this, &FrmView::TogglePlay);
  play_->setObjectName("actPlay");
  play_->setShortcut(Qt::Key_F5);
  // The button keeps one width for both of its texts, so nothing after it
  // moves when it toggles.
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(play_))) {
    int width = 0;
    for (const char* text : {"Pause", "Play"}) {
      play_->setText(text);
      width = std::max(width, button->sizeHint().width());
    }
    button->setFixedWidth(width);
  }
  QAction* step = bar->addAction("Step", this, &FrmView::StepOnce);
  step->setObjectName("actStep");
  step->setToolTip("One frame (F6)");
  step->setShortcut(Qt::Key_F6);
  speed_box_ = new QComboBox(bar);
  speed_box_->setObjectName("cboSpeed");
  speed_box_->addItems({"30/s", "60/s", "fastest"});
  speed_box_->setCurrentIndex(static_cast<int>(speed_));
  speed_box_->setToolTip("Frames a second: 30, 60 or as fast as possible (F7)");
  connect(speed_box_, &QComboBox::activated, this, [this](int index) { SetSpeed(static_cast<ViewSpeed>(index)); });
  bar->addWidget(speed_box_);
  QAction* next_speed = new QAction("Next speed", this);
  next_speed->setShortcut(Qt::Key_F7);
  connect(next_speed, &QAction::triggered, this, &FrmView::NextSpeed);
  addAction(next_speed);
  QAction* restart = bar->addAction("Restart", this, &FrmView::Restart);
  restart->setObjectName("actRestart");
  restart->setToolTip("Restart from the first frame (F8)");
  restart->setShortcut(Qt::Key_F8);
  wave_box_ = new QComboBox(bar);
  wave_box_->setObjectName("cboWave");
  wave_box_->addItem("no wave");
  for (int t = 1; t <= kTanks; ++t) wave_box_->addItem("wave " + QString::number(t));
  wave_box_->setToolTip("Wave overlay (F9, or click a tank)");
  connect(wave_box_, &QComboBox::activated, this, [this](int index) { SetWaveTank(static_cast<i16>(index)); });
  bar->addWidget(wave_box_);
  QAction* next_wave = new QAction("Next wave", this);
  next_wave->setShortcut(Qt::Key_F9);
  connect(next_wave, &QAction::triggered, this, &FrmView::NextWaveTank);
  addAction(next_wave);
  bar->addSeparator();
  QAction* zoom_out = bar->addAction("−", this, &FrmView::ZoomOut);
  zoom_out->setObjectName("actZoomOut");
  zoom_out->setToolTip("Zoom out (-, Ctrl+wheel)");
  zoom_out->setShortcut(Qt::Key_Minus);
  QAction* zoom_in = bar->addAction("+", this, &FrmView::ZoomIn);
  zoom_in->setObjectName("actZoomIn");
  zoom_in->setToolTip("Zoom in (+, Ctrl+wheel)");
  zoom_in->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
  QAction* fit = bar->addAction("Fit", this, &FrmView::FitToWindow);
  fit->setObjectName("actFit");
  fit->setToolTip("Fit the picture to the window (0)");
  fit->setShortcut(Qt::Key_0);
  QAction* actual = bar->addAction("1:1", this, &FrmView::ActualSize);
  actual->setObjectName("actActual");
  actual->setShortcut(Qt::Key_1);
  actual->setToolTip("Actual size, at the tank whose wave is shown (1)");
  bar->addSeparator();
  QAction* help = bar->addAction("Keys", this, &FrmView::ToggleHelp);
  help->setObjectName("actHelp");
  help->setToolTip("The keys (F1)");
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
      {"1", "actual size, at the tank whose wave is shown"},
      {"Ctrl+wheel", "zoom in or out at the pointer"},
      {"wheel, Shift+wheel", "scroll up and down, left and right"},
      {"drag", "move the picture"},
      {"click a tank", "show its wave"},
      {"point at a cell", "its column, row, tile, tank (and distance) below"},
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

void FrmView::SchedulePlay() {
  UpdateMarks();
  ComposeStatus();
  if (!playing_) {
    run_timer_->stop();
    play_->setText("Play");
    play_->setToolTip("Play (F5)");
    return;
  }
  play_->setText("Pause");
  play_->setToolTip("Pause (F5)");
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
  UpdateMarks();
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

void FrmView::ToggleHelp() { view_->SetHelp(view_->help_shown() ? std::vector<KeyHelp>{} : KeyList()); }

void FrmView::ToggleLegend() { legend_scroll_->setVisible(!legend_scroll_->isVisible()); }

}  // namespace vorlent
