#include "app/view/world_view.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "world/geometry.h"

namespace vorlent {

namespace {

// The painter keeps its tile layer at a whole scale; above this many pixels
// the layer stays smaller and the transform enlarges it.
constexpr std::int64_t kMostLayerPixels = 16'000'000;

// The painter's whole scale for `zoom`: the next one up (drawn smaller by
// the transform, which keeps lines sharp), unless its layers get too large.
int LayerScale(double zoom, QSize base) {
  // The small subtraction keeps a rounding error from costing a whole step: zoom 2.0000000001
  // gives scale 2, not 3, while 1.25 still gives 2.
  int scale = std::clamp(static_cast<int>(std::ceil(zoom - 1e-9)), 1, kMaxWorldScale);
  // Widened to 64 bits before multiplying. A 1000 x 1000 base stops at scale 4, since 16,000,000
  // is not above the limit and 25,000,000 is; scale 1 is kept however large the base.
  const std::int64_t pixels = std::int64_t{base.width()} * base.height();
  while (scale > 1 && pixels * scale * scale > kMostLayerPixels) --scale;
  return scale;
}

WorldPictureOptions AreaOnly() {
  WorldPictureOptions options;
  options.strip = false;
  return options;
}

// How far the pointer moves with the button held before a press is a drag.
constexpr int kDragPixels = 4;

}  // namespace

WorldView::WorldView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt reports moves only while a button is held, and on_hover would miss plain
  // hovering.
  setMouseTracking(true);
}

void WorldView::ShowWorld(const World& world, std::int32_t frame, const std::optional<RunFailure>& failure) {
  // Has to be read before the new sizes overwrite the old ones below.
  const bool resized = world.MapWidth != world_.MapWidth || world.MapHeight != world_.MapHeight;
  // Field by field: a copied grid is a new revision, and the painter would
  // draw every tile again for a map that has not changed.
  world_.TankTable = world.TankTable;
  world_.PlayerTable = world.PlayerTable;
  world_.BulletTable = world.BulletTable;
  world_.RouteTable = world.RouteTable;
  // The revision compared is the source map's, kept apart because the copy carries a revision of
  // its own. An unchanged map is skipped, and the painter's tiles stay valid.
  if (world.Map.revision() != map_revision_) {
    world_.Map = world.Map;
    map_revision_ = world.Map.revision();
  }
  world_.MapWidth = world.MapWidth;
  world_.MapHeight = world.MapHeight;
  world_.OwnerImmune = world.OwnerImmune;
  frame_ = frame;
  status_ = failure ? "run-time error " + std::to_string(failure->number) : "";
  // The zoom stays the same, but the widget's size must be worked out again from the new map size.
  if (resized) SetZoom(zoom_);
  update();
}

QSize WorldView::BaseSize() const { return WorldPictureSize(world_, AreaOnly()); }

std::string WorldView::Refusal() const { return WorldPictureRefusal(world_, AreaOnly()); }

void WorldView::SetZoom(double zoom) {
  zoom_ = std::clamp(zoom, kMinViewZoom, kMaxViewZoom);
  // zoom_ is stored even when the world cannot be painted; the widget then takes a fixed size for
  // the message.
  if (!Refusal().empty()) {
    setFixedSize(480, 120);
  } else {
    const QSize base = BaseSize();
    setFixedSize(std::max(1, static_cast<int>(std::lround(base.width() * zoom_))),
                 std::max(1, static_cast<int>(std::lround(base.height() * zoom_))));
  }
  update();
}

void WorldView::SetWaveTank(i16 tank) {
  wave_tank_ = tank;
  update();
}

void WorldView::SetHelp(std::vector<KeyHelp> keys) {
  help_ = std::move(keys);
  update();
}

WorldView::PaintCost WorldView::TakePaintCost() { return std::exchange(cost_, PaintCost{}); }

i16 WorldView::TankAt(const World& world, int x, int y) {
  // Two passes over the table, live tanks first, so a wreck never hides a live tank on the same
  // pixel. Within a pass the lowest index wins.
  for (const bool alive : {true, false}) {
    for (int i = world.TankTable.kLower; i <= world.TankTable.kUpper; ++i) {
      const Tank& t = world.TankTable.at_unchecked(i);
      if ((t.Alive != 0) != alive) continue;
      if (TankBoxCovers(t.X, t.Y, x, y)) return static_cast<i16>(i);
    }
  }
  return 0;
}

i16 WorldView::TankNear(const World& world, QPointF at, double zoom) {
  const i16 under =
      TankAt(world, static_cast<int>(std::floor(at.x() / zoom)), static_cast<int>(std::floor(at.y() / zoom)));
  if (under != 0) return under;
  for (const bool alive : {true, false}) {
    i16 nearest = 0;
    double best = kPickPixels;
    for (int i = world.TankTable.kLower; i <= world.TankTable.kUpper; ++i) {
      const Tank& t = world.TankTable.at_unchecked(i);
      if ((t.Alive != 0) != alive || (t.Alive == 0 && t.X == 0 && t.Y == 0)) continue;
      // Screen pixels from the square as drawn to the point.
      const double half = TankScreenSide(zoom) / 2;
      const double dx = std::max(0.0, std::abs(at.x() - t.X * zoom) - half);
      const double dy = std::max(0.0, std::abs(at.y() - t.Y * zoom) - half);
      const double away = std::hypot(dx, dy);
      if (away <= best) {
        best = away;
        nearest = static_cast<i16>(i);
      }
    }
    if (nearest != 0) return nearest;
  }
  return 0;
}

void WorldView::paintEvent(QPaintEvent* event) {
  QElapsedTimer timer;
  timer.start();
  QPainter p(this);
  const std::string refusal = Refusal();
  if (refusal.empty()) {
    WorldPictureOptions options;
    options.scale = LayerScale(zoom_, BaseSize());
    options.route_tank = wave_tank_;
    options.frame = frame_;
    options.status = status_;
    options.strip = false;
    options.shown = event->rect();
    const double rest = zoom_ / options.scale;
    p.save();
    p.scale(rest, rest);
    if (rest < 1) p.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.Paint(p, world_, options);
    p.restore();
  } else {
    p.fillRect(rect(), Qt::black);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(refusal));
  }
  if (!help_.empty()) DrawHelp(p);
  painted_frame_ = frame_;
  cost_.ns += timer.nsecsElapsed();
  ++cost_.pictures;
}

void WorldView::DrawHelp(QPainter& p) const {
  QFont font = p.font();
  font.setPixelSize(13);
  p.setFont(font);
  const QFontMetrics metrics = p.fontMetrics();
  int key_w = 0, what_w = 0;
  for (const auto& [key, what] : help_) {
    key_w = std::max(key_w, metrics.horizontalAdvance(key));
    what_w = std::max(what_w, metrics.horizontalAdvance(what));
  }
  const int line = metrics.lineSpacing() + 2, pad = 12;
  // Three pads across: left of the keys, between the columns and right of the descriptions.
  const QSize size(key_w + what_w + 3 * pad, line * static_cast<int>(help_.size()) + 2 * pad);
  // Centred in the part of the picture that is on screen.
  const QRect seen = visibleRegion().boundingRect().isEmpty() ? rect() : visibleRegion().boundingRect();
  const QRect box(seen.center().x() - size.width() / 2, seen.center().y() - size.height() / 2, size.width(),
                  size.height());
  p.fillRect(box, QColor(20, 20, 28, 225));
  p.setPen(QColor(255, 224, 48));
  int y = box.y() + pad;
  for (const auto& [key, what] : help_) {
    p.setPen(QColor(255, 224, 48));
    p.drawText(QRect(box.x() + pad, y, key_w, line), Qt::AlignLeft | Qt::AlignVCenter, key);
    p.setPen(Qt::white);
    p.drawText(QRect(box.x() + 2 * pad + key_w, y, what_w, line), Qt::AlignLeft | Qt::AlignVCenter, what);
    y += line;
  }
}

void WorldView::HoverAt(QPointF at) {
  if (!on_hover) return;
  const int col = FloorCell(static_cast<std::int32_t>(std::floor(at.x() / zoom_)));
  const int row = FloorCell(static_cast<std::int32_t>(std::floor(at.y() / zoom_)));
  const bool on_map =
      rect().contains(at.toPoint()) && col >= 1 && col <= world_.MapWidth && row >= 1 && row <= world_.MapHeight;
  on_hover(on_map ? col : 0, on_map ? row : 0, on_map ? TankNear(world_, at, zoom_) : i16{0});
}

void WorldView::HoverAgain() {
  // The pointer stays where it was on the screen; the picture moved.
  if (pointer_) HoverAt(mapFromGlobal(*pointer_));
}

void WorldView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  pointer_ = event->globalPosition();
  if (pressed_at_ && (event->buttons() & Qt::LeftButton)) {
    if (!dragging_ && (at - *pressed_at_).manhattanLength() >= kDragPixels) {
      dragging_ = true;
      setCursor(Qt::ClosedHandCursor);
    }
    if (dragging_) {
      // In the window's pixels: the picture moves under the pointer.
      const QPoint global = event->globalPosition().toPoint();
      if (on_drag) on_drag(global - drag_last_);
      drag_last_ = global;
      return;
    }
  }
  HoverAt(event->position());
}

void WorldView::leaveEvent(QEvent* /*event*/) {
  pointer_.reset();
  if (on_hover) on_hover(0, 0, 0);
}

void WorldView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() != Qt::LeftButton) return;
  pressed_at_ = event->position().toPoint();
  drag_last_ = event->globalPosition().toPoint();
  dragging_ = false;
}

void WorldView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_at_) return;
  const bool dragged = dragging_;
  pressed_at_.reset();
  dragging_ = false;
  unsetCursor();
  // A press that did not move is a click.
  if (!dragged && on_click) on_click(TankNear(world_, event->position(), zoom_));
}

void WorldView::wheelEvent(QWheelEvent* event) {
  // The plain wheel scrolls (the scroll area takes it); with Shift it
  // scrolls sideways, 60 pixels a notch; with Ctrl it zooms.
  const Qt::KeyboardModifiers keys = event->modifiers();
  if ((keys & Qt::ShiftModifier) && !(keys & Qt::ControlModifier) && on_drag && event->angleDelta().x() == 0) {
    on_drag(QPoint(event->angleDelta().y() / 2, 0));
    return event->accept();
  }
  if (!on_wheel || !(keys & Qt::ControlModifier)) return event->ignore();
  // 120 eighths of a degree are one notch; touch pads send less at a time.
  wheel_rest_ += event->angleDelta().y();
  const int steps = wheel_rest_ / 120;
  wheel_rest_ -= steps * 120;
  if (steps != 0) on_wheel(steps, event->position().toPoint());
  event->accept();
}

}  // namespace vorlent
