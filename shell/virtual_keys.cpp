/*
 * Maps Qt keys to virtual-key codes, and virtual-key codes to display names. Digits, letters and
 * function keys are computed from their ranges; the rest goes through one table that both
 * directions search from the top.
 */
#include "shell/virtual_keys.h"

#include <QKeySequence>
#include <Qt>

namespace vorlent {

namespace {

struct KeyPair {
  int qt_key;
  int virtual_key;
};

// Order matters where a code appears twice: 0x0D stands for both Return and Enter, and the name
// lookup stops at the first, giving "Return".
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},  {Qt::Key_Alt, 0x12},    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},   {Qt::Key_Space, 0x20},  {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},      {Qt::Key_Home, 0x24},   {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},    {Qt::Key_Down, 0x28},   {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0xBB},   {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD},     {Qt::Key_Period, 0xBE},   {Qt::Key_Slash, 0xBF},  {Qt::Key_Semicolon, 0xBA},
};

}  // namespace

int VirtualKeyOf(int qt_key, bool keypad) {
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
    return keypad ? 0x60 + (qt_key - Qt::Key_0) : qt_key;  // '0'..'9' are their own codes
  }
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return qt_key;  // 'A'..'Z' likewise
  // F5 gives 0x70 + 4 = 0x74.
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return 0x70 + (qt_key - Qt::Key_F1);
  for (const KeyPair& pair : kNamedKeys) {
    if (pair.qt_key == qt_key) return pair.virtual_key;
  }
  return 0;
}

}  // namespace vorlent

namespace vorlent {

// Keypad digits have no entry in the table, so 0x65 comes out as "key 0x65".
QString VirtualKeyName(int virtual_key) {
  if ((virtual_key >= '0' && virtual_key <= '9') || (virtual_key >= 'A' && virtual_key <= 'Z'))
    return QString(QChar(virtual_key));
  if (virtual_key >= 0x70 && virtual_key <= 0x87) return "F" + QString::number(virtual_key - 0x70 + 1);
  for (const KeyPair& pair : kNamedKeys) {
    if (pair.virtual_key == virtual_key) return QKeySequence(pair.qt_key).toString();
  }
  // Only the digits are upper-cased; the prefix keeps its small x.
  return "key 0x" + QString::number(virtual_key, 16).toUpper();
}

}  // namespace vorlent
