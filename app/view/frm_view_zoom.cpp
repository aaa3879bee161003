// The view window's zoom and scroll: the window's first size on the
// screen, zoom steps about a point, fitting, panning.
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/view/frame_strip.h"
#include "app/view/frm_view.h"
#include "app/view/legend_panel.h"

namespace vorlent {

namespace {

// The zooms that the keys and the wheel step through.
constexpr std::array<double, 17> kZoomSteps{0.05, 0.1,  0.15, 0.2, 0.25, 0.33, 0.5, 0.67, 0.75,
                                            1,    1.25, 1.5,  2,   3,    4,    6,   8};
// What the window keeps free of the screen for the window manager's frame
// until the frame is known.
constexpr int kFrameAllowanceW = 16, kFrameAllowanceH = 48;
// The largest whole zoom up to 4 at which the picture stays within about
// 800 pixels: a small map is shown large.
double UsualZoom(QSize base) {
  // Whole-number division: a side of 300 gives 800 / 300 = 2, a side of 150 gives 5 and is held to
  // 4, a side of 1000 gives 0 and is raised to 1. An empty picture counts as a side of 1.
  const int side = std::max(base.width(), base.height());
  return std::clamp(800 / std::max(side, 1), 1, 4);
}

}  // namespace

QSize FrmView::Chrome() const {
  // Everything around the picture: margins, frames, the legend, the
  // toolbar and the status line.
  const QMargins m = centralWidget()->layout()->contentsMargins();
  const int spacing = centralWidget()->layout()->spacing();
  const int frame = 2 * scroll_->frameWidth();
  int width = frame + m.left() + m.right();
  // Until the window is shown the legend is counted in any case; afterwards only when it is not
  // hidden.
  if (legend_scroll_->isVisibleTo(this) || !isVisible()) width += spacing + legend_scroll_->width();
  // The status line enters with its minimum height and the strip with its size hint, so the result
  // does not depend on a layout having run.
  int height = frame + m.top() + m.bottom() + spacing + status_->minimumHeight() + strip_->sizeHint().height();
  for (const QToolBar* bar : findChildren<QToolBar*>()) height += bar->sizeHint().height();
  return QSize(width, height);
}

QSize FrmView::WindowSizeFor(double zoom) const {
  const QSize base = view_->BaseSize();
  const QSize chrome = Chrome();
  const int legend = legend_scroll_->isVisibleTo(this) || !isVisible() ? legend_->sizeHint().height() : 0;
  const int width = static_cast<int>(std::lround(base.width() * zoom)) + chrome.width();
  // The legend stands beside the picture, so the taller of the two sets the height: a picture of
  // 300 with a legend of 420 needs 420 plus the chrome.
  const int height = std::max(static_cast<int>(std::lround(base.height() * zoom)), legend) + chrome.height();
  return QSize(std::max(width, minimumSizeHint().width()), std::max(height, 200));
}

void FrmView::FitOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen a size of 1024 by 768 is assumed, so the sums below still have something to
  // work with.
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QSize room = available.size() - QSize(kFrameAllowanceW, kFrameAllowanceH);
  const QSize base = view_->BaseSize();
  double zoom = options_.zoom > 0 ? options_.zoom : UsualZoom(base);
  const QSize wanted = WindowSizeFor(zoom);
  // A zoom given in the options is kept even when the picture is too large; only the window is
  // then cut to the screen, and the picture scrolls.
  if (options_.zoom <= 0 && (wanted.width() > room.width() || wanted.height() > room.height())) {
    // Too large for the screen at the usual zoom: as large as fits.
    const QSize chrome = Chrome();
    // The tighter side decides. With 1000 by 700 pixels left for a picture of 1000 by 1000, the
    // zoom is 0.7.
    zoom = std::min(static_cast<double>(room.width() - chrome.width()) / base.width(),
                    static_cast<double>(room.height() - chrome.height()) / base.height());
    fit_ = true;
  }
  view_->SetZoom(zoom);
  const QSize size = WindowSizeFor(view_->zoom()).boundedTo(room);
  resize(size);
  // Centres the window with its frame allowance: 1920 pixels available and a width of 1000 give
  // (1920 - 1000 - 16) / 2 + 8 = 460. The height allowance is left below the window's middle, and
  // the top stays on the screen.
  move(available.x() + (available.width() - size.width() - kFrameAllowanceW) / 2 + kFrameAllowanceW / 2,
       available.y() + std::max(0, (available.height() - size.height() - kFrameAllowanceH) / 2));
  // Comes after the resize. It sets the fitting scroll bar policy and works the zoom out again
  // from the viewport itself.
  if (fit_) FitToWindow();
}

void FrmView::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Later showings leave the window where the user has put it.
  if (placed_) return;
  placed_ = true;
  // Once framed: the frame too stays within the screen.
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const QRect outer = frameGeometry();
  const QSize over(std::max(0, outer.width() - available.width()), std::max(0, outer.height() - available.height()));
  if (over.width() > 0 || over.height() > 0) resize(size() - over);
  // Read again, as the resize above may have changed the frame.
  QRect now = frameGeometry();
  // QRect::right() is the last pixel inside, hence the + 1: for pixels 0 to 1919 and a width of
  // 1000 the left edge may go up to 920. The inner max keeps the upper bound from falling below
  // the lower one, which std::clamp requires; a window that is too wide then starts at the left
  // edge.
  now.moveLeft(
      std::clamp(now.left(), available.left(), std::max(available.left(), available.right() - now.width() + 1)));
  now.moveTop(std::clamp(now.top(), available.top(), std::max(available.top(), available.bottom() - now.height() + 1)));
  if (now.topLeft() != frameGeometry().topLeft()) move(now.topLeft());
}

bool FrmView::eventFilter(QObject* watched, QEvent* event) {
  // While fitting, a new viewport size means a new zoom. The scroll bars are off then, so the
  // resized picture cannot change the viewport in turn. The event is passed on in any case.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && fit_) ApplyFit();
  return QMainWindow::eventFilter(watched, event);
}

// `at` is a point of the picture at its present zoom, not of the viewport. Every zoom set through
// here ends fitting and allows the scroll bars again.
void FrmView::ZoomAround(double zoom, QPoint at) {
  fit_ = false;
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The game point under `at` stays where it is on the screen.
  const double old_zoom = view_->zoom();
  // The old zoom and the place on the screen must be taken before SetZoom changes the picture's
  // size.
  const QPoint on_screen = view_->mapTo(scroll_->viewport(), at);
  view_->SetZoom(zoom);
  // The point's new place in the picture less its place on the screen is the scroll value. A point
  // at 200 seen at 50 moves to 400 when the zoom goes from 1 to 2, so the bar is set to 350.
  scroll_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(at.x() / old_zoom * view_->zoom())) -
                                           on_screen.x());
  scroll_->verticalScrollBar()->setValue(static_cast<int>(std::lround(at.y() / old_zoom * view_->zoom())) -
                                         on_screen.y());
  ComposeStatus();
  view_->HoverAgain();
}

void FrmView::WheelZoom(int steps, QPoint at) {
  double zoom = view_->zoom();
  for (int k = 0; k < std::abs(steps); ++k) {
    // The zoom may lie between two steps after fitting: from 0.6 this goes up to 0.67 or down to
    // 0.5. The factor 1.001 makes a zoom a hair off a step count as that step, so that a turn of
    // the wheel does not land on nearly the same zoom.
    const auto next = steps > 0 ? std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), zoom * 1.001)
                                : std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), zoom / 1.001);
    // At either end of the table the zoom stays as it is.
    if (steps > 0 && next != kZoomSteps.end()) zoom = *next;
    if (steps < 0 && next != kZoomSteps.begin()) zoom = *std::prev(next);
  }
  // Several wheel steps are worked out first and applied as one change, about one point.
  ZoomAround(zoom, at);
}

QPointF FrmView::ActualSizeCentre() const {
  const World& world = view_->shown_world();
  // A dead tank is passed over even when its wave is shown; the centre of the live ones is used
  // instead.
  if (world.TankTable.InRange(wave_tank_) && world.TankTable(wave_tank_).Alive != 0) {
    const Tank& t = world.TankTable(wave_tank_);
    return QPointF(t.X, t.Y);
  }
  double x = 0, y = 0;
  int live = 0;
  for (int i = 1; i <= kTanks; ++i) {
    const Tank& t = world.TankTable(i);
    if (t.Alive == 0) continue;
    x += t.X;
    y += t.Y;
    ++live;
  }
  // The mean of the positions, each tank counting the same: tanks at x 100 and 300 give 200. The
  // test also avoids dividing by zero when none is alive.
  if (live > 0) return QPointF(x / live, y / live);
  const QSize base = view_->BaseSize();
  return QPointF(base.width() / 2.0, base.height() / 2.0);
}

void FrmView::ActualSize() {
  // The zoom goes first, because the range of the scroll bars depends on the picture's size.
  ZoomAround(1, view_->mapFrom(scroll_->viewport(), scroll_->viewport()->rect().center()));
  // Then the point of interest to the middle of what is seen.
  const QPointF centre = ActualSizeCentre() * view_->zoom();
  const QSize seen = scroll_->viewport()->size();
  // Half of what is seen goes before the centre: a centre at 900 in a view 600 wide scrolls to
  // 600. Near the map's edge the bar stops at its limit and the point lies off the middle.
  scroll_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(centre.x() - seen.width() / 2.0)));
  scroll_->verticalScrollBar()->setValue(static_cast<int>(std::lround(centre.y() - seen.height() / 2.0)));
  view_->HoverAgain();
}

void FrmView::Pan(QPoint by) {
  // Subtracted, so that the picture follows the mouse: a drag of 30 to the right lowers the value
  // by 30 and uncovers what lies to the left.
  scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->value() - by.x());
  scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->value() - by.y());
}

void FrmView::SetZoom(double zoom) {
  // The middle of the viewport, turned into a point of the picture, is what stays in place while
  // the zoom changes.
  const QPoint centre = view_->mapFrom(scroll_->viewport(), scroll_->viewport()->rect().center());
  ZoomAround(zoom, centre);
}

void FrmView::ZoomIn() {
  // Past the last step 8 is set again. Going through SetZoom, the key ends fitting like any other
  // chosen zoom.
  const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), view_->zoom() * 1.001);
  SetZoom(next != kZoomSteps.end() ? *next : kZoomSteps.back());
}

void FrmView::ZoomOut() {
  // lower_bound finds the present step or the one above, and the step before that is taken: from
  // 0.75 it finds 0.75 and sets 0.67.
  const auto next = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), view_->zoom() / 1.001);
  SetZoom(next != kZoomSteps.begin() ? *std::prev(next) : kZoomSteps.front());
}

void FrmView::FitToWindow() {
  fit_ = true;
  // No scroll bars while fitting: they would take room from the picture.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Called directly, since a viewport that keeps its size sends no resize event to start the fit.
  ApplyFit();
}

void FrmView::ApplyFit() {
  const QSize room = scroll_->viewport()->size();
  const QSize base = view_->BaseSize();
  // A side of zero would divide by zero or give a zoom of 0, so the zoom is left as it was.
  if (room.isEmpty() || base.isEmpty()) return;
  // The smaller ratio keeps the whole picture in view: 800 by 600 for a picture of 400 by 400
  // gives 1.5, not 2. The result is not tied to kZoomSteps.
  view_->SetZoom(
      std::min(static_cast<double>(room.width()) / base.width(), static_cast<double>(room.height()) / base.height()));
  ComposeStatus();
  view_->HoverAgain();
}

}  // namespace vorlent
