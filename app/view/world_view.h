// The picture of the view: a copy of the world as it stood at one frame, so
// that the picture and the status line always name the same frame, painted
// at any zoom with the detail that zoom can show, and the key list over it
// on demand. It tells its window the cell and tank under the mouse, clicks
// on tanks, drags (which pan) and Ctrl+wheel turns (which zoom); the plain
// wheel scrolls.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/run/state_json.h"
#include "shell/world_painter.h"
#include "world/world.h"

namespace vorlent {

inline constexpr double kMinViewZoom = 0.05;
inline constexpr double kMaxViewZoom = kMaxWorldScale;

// One line of the key list: the key and what it does.
using KeyHelp = std::pair<QString, QString>;

class WorldView : public QWidget {
 public:
  explicit WorldView(QWidget* parent);

  // Copies the world at `frame` and repaints it.
  void ShowWorld(const World& world, std::int32_t frame, const std::optional<RunFailure>& failure);
  const World& shown_world() const { return world_; }
  std::int32_t shown_frame() const { return frame_; }
  // The frame of the last picture painted; -1 before the first.
  std::int32_t painted_frame() const { return painted_frame_; }

  // Picture pixels per game pixel, any value within kMinViewZoom..kMaxViewZoom.
  void SetZoom(double zoom);
  double zoom() const { return zoom_; }
  // The picture's size at zoom 1 (the world area; the window shows the
  // frame in its own strip).
  QSize BaseSize() const;
  // Empty when the world can be painted, else why not (shown instead).
  std::string Refusal() const;

  void SetWaveTank(i16 tank);
  // The key list drawn over the picture; empty: none.
  void SetHelp(std::vector<KeyHelp> keys);
  bool help_shown() const { return !help_.empty(); }

  // The cell (column, row) under the mouse, (0, 0) off the map, and the
  // tank there (0: none).
  std::function<void(int col, int row, i16 tank)> on_hover;
  // A left click: the tank under it (alive ones first), 0 for none.
  std::function<void(i16 tank)> on_click;
  // Ctrl+wheel turns (positive: away from the user) at a point of the widget.
  std::function<void(int steps, QPoint at)> on_wheel;
  // A drag with the left button: how far the pointer moved since the last
  // (Shift+wheel moves the picture sideways the same way).
  std::function<void(QPoint by)> on_drag;
  // Tells on_hover again what lies under the pointer (after a zoom or a
  // scroll moved the picture under it).
  void HoverAgain();

  // The tank whose box holds game pixel (x, y), live tanks first; 0: none.
  static i16 TankAt(const World& world, int x, int y);
  // The tank a click at widget point `at` means at `zoom`: the one under it,
  // else the nearest whose square on the screen (at least kLeastTankPixels)
  // lies within kPickPixels; live tanks first. 0: none.
  static i16 TankNear(const World& world, QPointF at, double zoom);
  static constexpr double kPickPixels = 4;

  // Pictures painted and nanoseconds spent painting them since the last call.
  struct PaintCost {
    std::int64_t pictures = 0;
    std::int64_t ns = 0;
  };
  PaintCost TakePaintCost();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void DrawHelp(QPainter& p) const;
  void HoverAt(QPointF at);

  World world_;
  std::uint64_t map_revision_ = 0;  // of the map world_.Map was copied from
  std::int32_t frame_ = 0;
  std::int32_t painted_frame_ = -1;
  std::string status_;  // the strip's note: a run-time error
  double zoom_ = 1;
  i16 wave_tank_ = 0;
  // A left press: where, and whether it has become a drag.
  std::optional<QPoint> pressed_at_;
  QPoint drag_last_;
  bool dragging_ = false;
  std::optional<QPointF> pointer_;  // on the screen, while over the picture
  std::vector<KeyHelp> help_;
  WorldPainter painter_;
  PaintCost cost_;
  int wheel_rest_ = 0;  // wheel eighths of a degree not yet a whole step
};

}  // namespace vorlent
