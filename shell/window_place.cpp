#include "shell/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vorlent {

void MoveToScreenCentre(QWidget& window) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QSize outer = window.frameGeometry().size();
  const float left = static_cast<float>(area.width()) / 2.0f - static_cast<float>(outer.width()) / 2.0f;
  const float top = static_cast<float>(area.height()) / 2.0f - static_cast<float>(outer.height()) / 2.0f;
  window.move(area.left() + static_cast<int>(left), area.top() + static_cast<int>(top));
}

}  // namespace vorlent
