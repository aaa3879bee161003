/*
 * Styles labels, gives them button behaviour, and paints plain outlines and lines. ButtonLabel
 * takes its look from the two helpers at the top and turns presses and releases into signals,
 * remembering in between whether the left button went down on it.
 */
#include "shell/widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include "shell/twips.h"

namespace vorlent {

QFont TahomaFont(double points) {
  QFont font;
  font.setFamilies({"Tahoma", "DejaVu Sans", "Liberation Sans", "Noto Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

void SetColours(QWidget& widget, const QColor& back, const QColor& text) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, back);
  // Some widgets fill with Window and others with Base, so both get the colour; the two text roles
  // below pair up likewise.
  palette.setColor(QPalette::Base, back);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

ButtonLabel::ButtonLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAlignment(Qt::AlignCenter);
  setFont(TahomaFont(9.75));
  SetColours(*this, kButtonBack, kButtonText);
}

void ButtonLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) left_down_ = true;
  emit pressed(event->button());
}

void ButtonLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !left_down_) return;
  // Cleared before the position test, so a release outside ends the press without a click.
  left_down_ = false;
  if (rect().contains(event->position().toPoint())) emit clicked();
}

ShapeWidget::ShapeWidget(Kind kind, const QColor& colour, QWidget* parent)
    : QWidget(parent), kind_(kind), colour_(colour) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setPen(colour_);
  if (kind_ == Kind::kRectangle) {
    // A one-pixel pen covers one pixel more than the given width and height, hence the - 1.
    painter.drawRect(0, 0, width() - 1, height() - 1);
  } else {
    painter.drawLine(0, height() / 2, width() - 1, height() / 2);
  }
}

}  // namespace vorlent
