// Qt key codes to the virtual-key codes the player slots hold.
#pragma once

namespace vorlent {

// Virtual-key code of a Qt key (Qt::Key), or 0 when it has none. `keypad`
// tells the number pad's digits (0x60..0x69) from the main row's.
int VirtualKeyOf(int qt_key, bool keypad);

}  // namespace vorlent
