/*
 * A one-line widget that shows the state last handed to Show. Show stores the values and asks for
 * a repaint only if one of them changed; paintEvent then composes the text afresh and lays the
 * badge over the right end. Measuring and painting both start from StripFont, so the room computed
 * for text and badge matches what is painted.
 */
#include "app/view/frame_strip.h"

#include <QPainter>

#include "shell/world_painter.h"

namespace vorlent {

namespace {

constexpr int kFontPixels = 13;
constexpr int kPad = 4;
constexpr int kBar = 4, kBarGap = 3;  // the badge's pause sign: two bars
const QColor kBackground(32, 32, 40);
const QColor kText(235, 235, 235);
const QColor kBadge(200, 120, 0);

}  // namespace

FrameStrip::FrameStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("frameStrip");
  // Ignored across, so that a long text never widens the window; the height is fixed by sizeHint.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QFont FrameStrip::StripFont() const {
  QFont font = this->font();
  font.setPixelSize(kFontPixels);
  return font;
}

QSize FrameStrip::sizeHint() const { return QSize(160, QFontMetrics(StripFont()).height() + 2 * kPad + 2); }

QSize FrameStrip::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void FrameStrip::Show(const World* world, std::int32_t frame, i16 wave_tank, const std::string& status,
                      const QString& badge) {
  // The world is compared by address: a change inside it leads to an update only if another value
  // differs too.
  if (world == world_ && frame == frame_ && wave_tank == wave_tank_ && status == status_ && badge == badge_) return;
  world_ = world;
  frame_ = frame;
  wave_tank_ = wave_tank;
  status_ = status;
  badge_ = badge;
  update();
}

QRect FrameStrip::BadgeRect() const {
  if (badge_.isEmpty()) return QRect();
  QFont bold = StripFont();
  bold.setBold(true);
  const int text_w = QFontMetrics(bold).horizontalAdvance(badge_);
  // Padding, bar, gap, bar, padding, text, padding: 27 pixels plus the text, measured in bold as
  // it is painted.
  const int w = 2 * kPad + 2 * kBar + kBarGap + kPad + text_w + kPad;
  return QRect(width() - w - 2, 2, w, height() - 4);
}

QString FrameStrip::text() const {
  if (world_ == nullptr) return QString();
  WorldPictureOptions options;
  options.frame = frame_;
  options.route_tank = wave_tank_;
  options.status = status_;
  const QRect badge = BadgeRect();
  // Of the three pads, two are the indent at which paintEvent starts the text and one is the gap
  // before the badge.
  const int room = (badge.isEmpty() ? width() : badge.left()) - 3 * kPad;
  // A very narrow strip would make the room negative, hence the floor of 0.
  return WorldStripText(*world_, options, QFontMetrics(StripFont()), std::max(room, 0));
}

void FrameStrip::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.fillRect(rect(), kBackground);
  p.setFont(StripFont());
  p.setPen(kText);
  p.drawText(rect().adjusted(2 * kPad, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
  const QRect badge = BadgeRect();
  if (badge.isEmpty()) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kBadge);
  p.drawRoundedRect(badge, 4, 4);
  p.setBrush(Qt::white);
  const int bar_h = badge.height() - 2 * kPad;
  p.drawRect(badge.x() + kPad, badge.y() + kPad, kBar, bar_h);
  p.drawRect(badge.x() + kPad + kBar + kBarGap, badge.y() + kPad, kBar, bar_h);
  QFont bold = StripFont();
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(Qt::white);
  // Starts 19 pixels in, past the first pad, both bars with their gap, and another pad.
  p.drawText(badge.adjusted(2 * kPad + 2 * kBar + kBarGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, badge_);
}

}  // namespace vorlent
