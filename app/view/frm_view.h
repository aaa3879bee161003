// The view window: the world painted as it runs, a toolbar to play, pause,
// step, change the speed, restart, pick the tank whose wave is shown and
// zoom, a legend beside the picture, a strip under it with the frame shown
// and the paused badge, and a status line with the cell and tank under the
// mouse and what the last second cost. The picture pans by dragging and
// zooms with Ctrl+wheel; the wheel scrolls. Its methods are kept by what
// they do: frm_view.cpp (the window and the run), frm_view_actions.cpp
// (toolbar and keys), frm_view_zoom.cpp (zoom and scroll), frm_view_status.cpp
// (status line and marks). The view's own
// keys (F1, F2, F5 to F10, ?, +, -, 0, 1) are none of a player slot's
// default keys; every other key steers the slots through the key-state
// layer. What the slots were given is kept frame by frame, so the session
// can be written as a scenario that `ai_test run` replays.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/view/view_session.h"
#include "app/view/world_view.h"
#include "world/key_state.h"

class QAction;
class QComboBox;
class QLabel;
class QLayout;
class QScrollArea;
class QTimer;
class QToolBar;

namespace vorlent {

class FrameStrip;
class KeyStateFilter;
class LegendPanel;

// How fast the view runs frames.
enum class ViewSpeed { k30, k60, kFastest };

struct ViewOptions {
  std::string name;           // shown in the caption after "AI_Test view - "
  std::int32_t pause_at = 0;  // frame at which playing pauses once (a scenario's frames); 0: never
  bool play = true;           // start playing
  ViewSpeed speed = ViewSpeed::k60;
  double zoom = 0;          // picture pixels per game pixel; 0: fit the window to the screen
  std::string record_path;  // where the session is written on closing and on F10; empty: nowhere
};

class FrmView : public QMainWindow {
 public:
  // `start` is the world as a run begins; `script` the scenario's keys.
  FrmView(const World& start, KeyScript script, const ViewOptions& options);
  ~FrmView() override;

  const ViewSession& session() const { return session_; }
  bool playing() const { return playing_; }
  ViewSpeed speed() const { return speed_; }
  i16 wave_tank() const { return wave_tank_; }
  double zoom() const { return view_->zoom(); }
  bool fitting() const { return fit_; }
  // The toolbar's actions, as the toolbar and the shortcuts trigger them.
  void TogglePlay();
  void StepOnce();
  void Restart();
  void SetSpeed(ViewSpeed speed);
  void NextSpeed();
  void SetWaveTank(i16 tank);  // 0: no wave
  void NextWaveTank();
  void ZoomIn();
  void ZoomOut();
  void SetZoom(double zoom);  // leaves fitting
  void FitToWindow();         // the zoom follows the window's size from now on
  // Zoom 1, centred on the tank whose wave is shown when it stands on the
  // map, else on the live tanks' centre of mass (the map's centre without).
  void ActualSize();
  // Scrolls the picture by `by` window pixels the way a drag moves it.
  void Pan(QPoint by);
  void ToggleHelp();
  void ToggleLegend();
  // The picture's answer to a click: that tank's wave, or a note why none.
  void ClickTank(i16 tank);
  // Writes the session as a scenario to the record path; false with the
  // reason in record_error() (also false without a path).
  bool SaveRecording();
  const std::string& record_error() const { return record_error_; }
  // The status line's text and the error report (empty without an error).
  QString status_text() const;
  QString error_text() const;
  // The keys of the help, one (key, what it does) pair each.
  std::vector<KeyHelp> KeyList() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateCentralArea();                  // the picture, the legend beside it, the error report under them
  QLayout* CreatePicture(QWidget* central);  // the picture, scrolled, and its strip
  void CreateActions();
  void CreateRunActions(QToolBar* bar);
  void CreateStatusLine();
  void StartTimers();
  void RunDueFrames();
  bool StepAndWatch();
  void ShowStopped();
  void UpdateStatistics();
  void ComposeStatus();
  void RefreshPicture();
  void SchedulePlay();
  void ZoomAround(double zoom, QPoint at);
  void WheelZoom(int steps, QPoint at);
  void ApplyFit();
  void Hover(int col, int row, i16 tank);
  void UpdateMarks();
  void FitLegend();
  QPointF ActualSizeCentre() const;  // in game pixels
  void Note(const QString& note);
  bool WriteRecording(std::string& error) const;
  QSize Chrome() const;
  QSize WindowSizeFor(double zoom) const;
  void FitOnScreen();

  KeyStateTable keys_;
  std::unique_ptr<KeyStateFilter> filter_;
  ViewSession session_;
  ViewOptions options_;
  WorldView* view_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  FrameStrip* strip_ = nullptr;
  LegendPanel* legend_ = nullptr;
  QScrollArea* legend_scroll_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* status_ = nullptr;
  QAction* play_ = nullptr;
  QComboBox* speed_box_ = nullptr;
  QComboBox* wave_box_ = nullptr;
  QTimer* run_timer_ = nullptr;
  QTimer* paint_timer_ = nullptr;
  QTimer* stats_timer_ = nullptr;
  bool playing_ = false;
  bool dirty_ = true;  // the world changed since the last picture
  bool fit_ = false;
  bool placed_ = false;  // the first showing has moved the window onto the screen
  ViewSpeed speed_ = ViewSpeed::k60;
  i16 wave_tank_ = 0;
  int hover_col_ = 0, hover_row_ = 0;
  i16 hover_tank_ = 0;
  QString note_;  // what the last action had to say
  int note_serial_ = 0;
  QString statistics_;  // the last second's figures
  std::string record_error_;
  // Real-time speeds: the time the next frame is due, from `clock_`.
  QElapsedTimer clock_;
  std::int64_t next_due_ns_ = 0;
  // The last second: frames run and the time spent running them.
  QElapsedTimer second_;
  std::int32_t frames_in_second_ = 0;
  std::int64_t step_ns_ = 0;
};

}  // namespace vorlent
