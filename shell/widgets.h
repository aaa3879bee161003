// Small widgets the two windows are made of: labels used as buttons, the
// rectangle outlines and lines drawn over them, and the shared look.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

namespace vorlent {

// "Tahoma" at `points`, bold; a similar sans-serif where Tahoma is missing.
QFont TahomaFont(double points);

// Sets a widget's background (filled) and text colour.
void SetColours(QWidget& widget, const QColor& back, const QColor& text);

// A label used as a button: `pressed` on any mouse button going down over it,
// `clicked` when the left button is released over it after a press there.
class ButtonLabel : public QLabel {
  Q_OBJECT

 public:
  // A centred label with the menu buttons' colours and font.
  ButtonLabel(const QString& text, QWidget* parent);

 signals:
  void pressed(Qt::MouseButton button);
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool left_down_ = false;
};

// A one-pixel outline of its whole area (kRectangle) or a horizontal line
// along its middle (kLine); it lets mouse events through to what lies below.
class ShapeWidget : public QWidget {
 public:
  enum class Kind { kRectangle, kLine };
  ShapeWidget(Kind kind, const QColor& colour, QWidget* parent);

  const QColor& colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
  QColor colour_;
};

}  // namespace vorlent
