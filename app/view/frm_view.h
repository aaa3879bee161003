// The view window: the world painted as it runs, a toolbar to play, pause,
// step, change the speed, restart and pick the tank whose wave is shown,
// and a status line with the frame number and what the last second cost.
// The keys the toolbar's shortcuts use (F5 to F9) are none of a player
// slot's default keys; every other key steers the slots through the
// key-state layer.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>

#include "app/view/view_session.h"
#include "shell/world_painter.h"
#include "world/key_state.h"

class QAction;
class QComboBox;
class QLabel;
class QTimer;

namespace vorlent {

class KeyStateFilter;

// How fast the view runs frames.
enum class ViewSpeed { k30, k60, kFastest };

struct ViewOptions {
  std::string name;           // shown in the caption after "AI_Test view - "
  std::int32_t pause_at = 0;  // frame at which playing pauses once (a scenario's frames); 0: never
  bool play = true;           // start playing
  ViewSpeed speed = ViewSpeed::k60;
  int scale = 1;  // picture pixels per game pixel
};

// The painted world: one widget of the picture's size.
class WorldView : public QWidget {
 public:
  WorldView(const ViewSession& session, QWidget* parent);
  void SetOptions(const WorldPictureOptions& options);
  // Pictures painted and nanoseconds spent painting them since the last
  // call.
  struct PaintCost {
    std::int64_t pictures = 0;
    std::int64_t ns = 0;
  };
  PaintCost TakePaintCost();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ViewSession& session_;
  WorldPictureOptions options_;
  WorldPainter painter_;
  PaintCost cost_;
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
  // The toolbar's actions, as the toolbar and the shortcuts trigger them.
  void TogglePlay();
  void StepOnce();
  void Restart();
  void SetSpeed(ViewSpeed speed);
  void NextSpeed();
  void SetWaveTank(i16 tank);  // 0: no wave
  void NextWaveTank();
  // The status line's text and the error report (empty without an error).
  QString status_text() const;
  QString error_text() const;

 private:
  void CreateActions();
  void CreateStatusLine();
  void StartTimers();
  void RunDueFrames();
  bool StepAndWatch();
  void ShowStopped();
  void UpdateStatus();
  void RefreshPicture();
  void SchedulePlay();

  KeyStateTable keys_;
  std::unique_ptr<KeyStateFilter> filter_;
  ViewSession session_;
  ViewOptions options_;
  WorldView* view_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* status_ = nullptr;
  QAction* play_ = nullptr;
  QComboBox* speed_box_ = nullptr;
  QComboBox* wave_box_ = nullptr;
  QTimer* run_timer_ = nullptr;
  QTimer* paint_timer_ = nullptr;
  QTimer* stats_timer_ = nullptr;
  bool playing_ = false;
  bool dirty_ = true;  // the world changed since the last paint
  ViewSpeed speed_ = ViewSpeed::k60;
  i16 wave_tank_ = 0;
  // Real-time speeds: the time the next frame is due, from `clock_`.
  QElapsedTimer clock_;
  std::int64_t next_due_ns_ = 0;
  // The last second: frames run and the time spent running them.
  QElapsedTimer second_;
  std::int32_t frames_in_second_ = 0;
  std::int64_t step_ns_ = 0;
};

}  // namespace vorlent
