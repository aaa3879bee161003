// Placing a window at the centre of the screen.
#pragma once

class QWidget;

namespace vorlent {

// Moves `window` so its outer frame is centred on its screen: left = screen
// width / 2 - window width / 2, likewise for top, in single precision.
void MoveToScreenCentre(QWidget& window);

}  // namespace vorlent
