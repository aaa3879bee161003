// Qt key codes to the virtual-key codes the player slots hold.
#pragma once

#include <QString>

namespace vorlent {

// Virtual-key code of a Qt key (Qt::Key), or 0 when it has none. `keypad`
// tells the number pad's digits (0x60..0x69) from the main row's.
int VirtualKeyOf(int qt_key, bool keypad);

// A person's name for a virtual-key code ("Up", "Return", "W", "F5"), or its
// number in hex when it has none here.
QString VirtualKeyName(int virtual_key);

}  // namespace vorlent
