// Placing a window at the centre of the screen.
#pragma once

class QWidget;

namespace vorlent {

// Moves `window` so its outer frame is centred on its screen: left = screen
// width / 2 - outer width / 2, likewise for top, in single precision. The
// outer size is the frame as the window manager reports it, which it knows
// only for a shown window; before that it is the window's own size.
void MoveToScreenCentre(QWidget& window);

// Centres the shown `window` again when it is first exposed, by which time
// the window manager has framed it and reported the frame.
void CentreOnceFramed(QWidget& window);

}  // namespace vorlent
