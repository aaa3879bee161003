// The About window: product title, credits and a looping animation. It is
// created on first use and only hidden afterwards, so its place and its
// animation frame persist between openings.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <array>
#include <cstdint>

#include "shell/matrix_frames.h"

class QLabel;
class QTimer;

namespace vorlent {

class FrmAbout : public QDialog {
  Q_OBJECT

 public:
  // Builds the window (no owner) and centres it on the screen once.
  FrmAbout();

  // The frame shown now, 0..31.
  std::int16_t anim_index() const { return AnimIndex; }

 protected:
  // The first showing centres the window again once it is framed.
  void showEvent(QShowEvent* event) override;
  // Minimised all the same (a window manager that keeps the function for
  // every dialog, and takes its owner along): both come back at once, since
  // the modal window would otherwise block an owner no one can reach.
  void changeEvent(QEvent* event) override;

 private:
  void TickMtr();

  std::int16_t AnimIndex = 0;
  bool shown_before_ = false;
  std::array<QPixmap, kMatrixFrames> mtr_;
  QLabel* picMatrix_ = nullptr;
  QTimer* tmrMtr_ = nullptr;
};

}  // namespace vorlent
