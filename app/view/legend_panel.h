// The view's legend beside the picture: what each tile, team colour and
// bullet looks like, every tank with its team, frags and whether it is
// alive, and the colours of the wave shown.
#pragma once

#include <QWidget>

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

  // The tank rows' texts, as painted ("tank 3  team 3  frags 1").
  QString TankLine(int tank) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const World* world_ = nullptr;
  i16 wave_tank_ = 0;
};

}  // namespace vorlent
