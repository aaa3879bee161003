// The strip under the view's picture, in the window's own pixels at one
// readable size whatever the zoom: the frame shown, the wave, a run-time
// error, and at its right end the "paused" badge, which so never covers the
// picture and is in sight however the picture is scrolled.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "world/world.h"

namespace vorlent {

class FrameStrip : public QWidget {
 public:
  explicit FrameStrip(QWidget* parent);

  // The world shown (kept by the caller), its frame, the wave's tank, the
  // strip's note (a run-time error) and the badge's text (empty: none).
  void Show(const World* world, std::int32_t frame, i16 wave_tank, const std::string& status, const QString& badge);
  // The text as painted, and where the badge lies (empty without one).
  QString text() const;
  QRect BadgeRect() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont StripFont() const;

  const World* world_ = nullptr;
  std::int32_t frame_ = 0;
  i16 wave_tank_ = 0;
  std::string status_;
  QString badge_;
};

}  // namespace vorlent
