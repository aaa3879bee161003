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

namespace {

// A toolbar button: its object name, its tool tip (which names its keys)
// and its keys.
template <class Slot>
QAction* Button(QToolBar* bar, FrmView* owner, const char* text, const char* name, const QString& tip,
                const QList<QKeySequence>& keys, Slot slot) {
  // The action belongs to the bar while the slot runs on `owner`. All the keys in the list trigger
  // the same action, so "+" and "=" share one button.
  QAction* action = bar->addAction(text, owner, slot);
  action->setObjectName(name);
  action->setToolTip(tip);
  action->setShortcuts(keys);
  return action;
}

// An action of the keyboard only.
template <class Slot>
void KeyOnly(FrmView* owner, const char* text, QKeySequence key, Slot slot) {
  auto* action = new QAction(text, owner);
  action->setShortcut(key);
  QObject::connect(action, &QAction::triggered, owner, slot);
  // A shortcut works only once its action has been added to a widget; being a child of the window
  // is not enough.
  owner->addAction(action);
}

// The caller connects the box after it is filled. Both callers use the index as a value (a speed,
// a tank number), so the order of `items` matters.
QComboBox* Choice(QToolBar* bar, const char* name, const QStringList& items, const QString& tip) {
  auto* box = new QComboBox(bar);
  box->setObjectName(name);
  box->addItems(items);
  box->setToolTip(tip);
  bar->addWidget(box);
  return box;
}

}  // namespace

// The focus loop at the end reaches just the widgets that exist by then, so whatever goes on the
// bar has to be added before it.
void FrmView::CreateActions() {
  QToolBar* bar = addToolBar("Run");
  bar->setObjectName("barRun");
  bar->setMovable(false);
  // Short names, the keys in the tool tips: the main actions stay on the
  // bar in a window of 700 pixels.
  CreateRunActions(bar);
  bar->addSeparator();
  Button(bar, this, "−", "actZoomOut", "Zoom out (-, Ctrl+wheel)", {Qt::Key_Minus}, &FrmView::ZoomOut);
  // Where "+" is typed as Shift and "=", the second key lets the zoom work without Shift.
  Button(bar, this, "+", "actZoomIn", "Zoom in (+, Ctrl+wheel)", {Qt::Key_Plus, Qt::Key_Equal}, &FrmView::ZoomIn);
  Button(bar, this, "Fit", "actFit", "Fit the picture to the window (0)", {Qt::Key_0}, &FrmView::FitToWindow);
  Button(bar, this, "1:1", "actActual", "Actual size, at the tank whose wave is shown (1)", {Qt::Key_1},
         &FrmView::ActualSize);
  bar->addSeparator();
  Button(bar, this, "Keys", "actHelp", "The keys (F1)", {Qt::Key_F1, Qt::Key_Question}, &FrmView::ToggleHelp);
  KeyOnly(this, "Legend", Qt::Key_F2, &FrmView::ToggleLegend);
  KeyOnly(this, "Write the recording", Qt::Key_F10, [this] { SaveRecording(); });
  // The toolbar never takes the keyboard: Space, Enter and the arrows
  // belong to the player slots.
  bar->setFocusPolicy(Qt::NoFocus);
  // The bar's policy does not pass down to its children: each button and combo box has its own and
  // would otherwise take the keyboard when clicked.
  for (QWidget* w : bar->findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
}

void FrmView::CreateRunActions(QToolBar* bar) {
  play_ = Button(bar, this, "Play", "actPlay", "Play (F5)", {Qt::Key_F5}, &FrmView::TogglePlay);
  // The button keeps one width for both of its texts, so nothing after it
  // moves when it toggles.
  if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(play_))) {
    int width = 0;
    // "Pause" is measured first and "Play" last, so the button is left with the text of a view
    // that is not yet playing.
    for (const char* text : {"Pause", "Play"}) {
      play_->setText(text);
      width = std::max(width, button->sizeHint().width());
    }
    button->setFixedWidth(width);
  }
  Button(bar, this, "Step", "actStep", "One frame (F6)", {Qt::Key_F6}, &FrmView::StepOnce);
  speed_box_ =
      Choice(bar, "cboSpeed", {"30/s", "60/s", "fastest"}, "Frames a second: 30, 60 or as fast as possible (F7)");
  // The item index is the numeric value of ViewSpeed: 0 is k30, 1 is k60, 2 is kFastest. The items
  // above must keep the order of the enum.
  speed_box_->setCurrentIndex(static_cast<int>(speed_));
  // `activated` is sent for the user's choice and not for setCurrentIndex, so SetSpeed can set the
  // box without being called again from here.
  connect(speed_box_, &QComboBox::activated, this, [this](int index) { SetSpeed(static_cast<ViewSpeed>(index)); });
  KeyOnly(this, "Next speed", Qt::Key_F7, &FrmView::NextSpeed);
  Button(bar, this, "Restart", "actRestart", "Restart from the first frame (F8)", {Qt::Key_F8}, &FrmView::Restart);
  QStringList waves{"no wave"};
  // "no wave" takes index 0, which makes each later index the number of its tank; SetWaveTank
  // relies on this in both directions.
  for (int t = 1; t <= kTanks; ++t) waves.push_back("wave " + QString::number(t));
  wave_box_ = Choice(bar, "cboWave", waves, "Wave overlay (F9, or click a tank)");
  connect(wave_box_, &QComboBox::activated, this, [this](int index) { SetWaveTank(static_cast<i16>(index)); });
  KeyOnly(this, "Next wave", Qt::Key_F9, &FrmView::NextWaveTank);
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
    // The four steering keys are joined by spaces and the fire key follows a comma: keys named A,
    // B, C, D and E for fire give "A B C D, E".
    for (const i16 code : {slot.KeyUp, slot.KeyDown, slot.KeyLeft, slot.KeyRight})
      names += (names.isEmpty() ? "" : " ") + VirtualKeyName(code);
    keys.push_back({names + ", " + VirtualKeyName(slot.KeyFire), "steer tank " + QString::number(i) + ", fire"});
  }
  return keys;
}

// Turns `playing_` and `speed_` into the state of the timer, the button and the marks. Callers
// change those fields first and then call this, also while paused, since the strip and the status
// line are refreshed either way.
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
  // The next frame is due from this moment. With the old due time kept, a pause of 10 seconds at
  // 60 frames/s would leave about 600 frames overdue.
  next_due_ns_ = clock_.nsecsElapsed();
  run_timer_->start();
}

void FrmView::TogglePlay() {
  // After a run-time error the result is false whatever it was before, so a failed run cannot be
  // set playing from here.
  playing_ = !playing_ && !session_.failure();
  SchedulePlay();
}

void FrmView::StepOnce() {
  // Pausing goes through SchedulePlay so that the timer is stopped and the button reads "Play"
  // before the single frame runs.
  if (playing_) {
    playing_ = false;
    SchedulePlay();
  }
  StepAndWatch();
  RefreshPicture();
}

// `playing_` is left alone: a run that plays goes on from the first frame, a paused one waits
// there. SchedulePlay also makes the first frame due now.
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

// The 3 is the number of ViewSpeed values and has to grow with the enum. From kFastest, (2 + 1) %
// 3 gives 0, which is k30 again.
void FrmView::NextSpeed() { SetSpeed(static_cast<ViewSpeed>((static_cast<int>(speed_) + 1) % 3)); }

void FrmView::SetWaveTank(i16 tank) {
  // Any number outside 1 to kTanks means no wave. The field is set before the rest because
  // UpdateMarks and ComposeStatus read it.
  wave_tank_ = tank >= 1 && tank <= kTanks ? tank : 0;
  wave_box_->setCurrentIndex(wave_tank_);
  view_->SetWaveTank(wave_tank_);
  legend_->Show(&view_->shown_world(), wave_tank_);
  UpdateMarks();
  // Drops the note of an earlier action and, through ComposeStatus, writes the new wave into the
  // status line.
  Note("");
}

void FrmView::NextWaveTank() {
  // The next tank after the one shown that has a wave, else none.
  const World& world = view_->shown_world();
  // The search does not wrap. With waves on tanks 2 and 3 and tank 3 shown, this finds nothing and
  // the overlay goes off; the next call starts from 0 and finds tank 2.
  for (int t = wave_tank_ + 1; t <= kTanks; ++t) {
    if (world.RouteTable(t).Grid.exists()) return SetWaveTank(static_cast<i16>(t));
  }
  bool any = false;
  // The loop above looked only past the tank shown, so all tanks are checked before saying that
  // none has a wave.
  for (int t = 1; t <= kTanks; ++t) any = any || world.RouteTable(t).Grid.exists();
  SetWaveTank(0);
  // This must follow SetWaveTank(0), which clears the note.
  if (!any) {
    Note("no tank has a wave yet: the AI traces tanks " + QString::number(kFirstTracedTank) + " to " +
         QString::number(kTanks) + " in every frame from the first on");
  }
}

void FrmView::ClickTank(i16 tank) {
  // With 0 the wave shown stays. A tank without a wave is selected all the same, and WaveNote then
  // gives the reason in the status line.
  if (tank != 0) SetWaveTank(tank);
}

// The list is built anew at each opening; an empty list takes the help away.
void FrmView::ToggleHelp() { view_->SetHelp(view_->help_shown() ? std::vector<KeyHelp>{} : KeyList()); }

void FrmView::ToggleLegend() { legend_scroll_->setVisible(!legend_scroll_->isVisible()); }

}  // namespace vorlent
