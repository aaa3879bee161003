// The view's legend beside the picture: what each tile, team colour and
// bullet looks like, every tank with its team, frags and whether it is
// alive (a dead one's sample with its own countdown), the marks drawn over
// tanks, and the colours of the wave shown. As wide as its longest text.
#pragma once

#include <QWidget>
#include <utility>
#include <vector>

#include "world/world.h"

namespace vorlent {

class LegendPanel : public QWidget {
 public:
  explicit LegendPanel(QWidget* parent);

  // The world the picture shows (kept by the caller) and the tank whose
  // wave is shown (0: none); repaints.
  void Show(const World* world, i16 wave_tank);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The tank rows' texts, as painted ("3  team 3  frags 1"), under the
  // heading "Tanks".
  QString TankLine(int tank) const;
  // Each text of the last painting and the box it was given.
  const std::vector<std::pair<QRect, QString>>& painted_lines() const { return lines_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont TextFont() const;
  int TextWidth() const;  // of the widest text the legend can show now
  void Text(QPainter& p, QRect box, const QString& text, bool bold = false);
  void Heading(QPainter& p, int& y, const QString& text);
  void Line(QPainter& p, int y, const QString& text);

  const World* world_ = nullptr;
  i16 wave_tank_ = 0;
  std::vector<std::pair<QRect, QString>> lines_;
};

}  // namespace vorlent
