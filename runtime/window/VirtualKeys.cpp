/*
 * Translates Qt key events into the runtime's virtual-key codes and key-state bits.
 * VirtualKeyOf(event) reads the keypad modifier and passes the Qt key to VirtualKeyOf(int, bool).
 * That function tries the keypad codes first, then the letter, digit and function-key ranges, and
 * last the lookup table. EventKeyCode folds a keypad code back onto the main keyboard's code.
 * KeyStateOf removes a modifier key's own bit before KeyState packs Ctrl, Shift and Alt into
 * flags.
 */
#include "VirtualKeys.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace rt {
namespace {

// Qt keys without a simple arithmetic mapping, and their virtual-key codes.
constexpr std::array<std::pair<int, int32_t>, 40> kKeyTable = {{
    {Qt::Key_Backspace, 0x08},  {Qt::Key_Tab, 0x09},         {Qt::Key_Backtab, 0x09},   {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},     {Qt::Key_Enter, 0x0D},       {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},        {Qt::Key_Pause, 0x13},       {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},      {Qt::Key_PageUp, 0x21},      {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},       {Qt::Key_Left, 0x25},        {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},       {Qt::Key_Print, 0x2C},       {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},       {Qt::Key_Meta, 0x5B},        {Qt::Key_Menu, 0x5D},      {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Semicolon, 0xBA},   {Qt::Key_Equal, 0xBB},     {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},      {Qt::Key_Minus, 0xBD},       {Qt::Key_Period, 0xBE},    {Qt::Key_Slash, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},  {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD},
}};

// The keypad's own codes: digits 0x60-0x69, then * + separator - . /.
int32_t KeypadKey(int qtKey) {
    // Keypad digits are contiguous in both numberings, so Qt::Key_7 gives 0x60 + 7 = 0x67.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x60 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Minus:
        return 0x6D;
    case Qt::Key_Period:
    // Comma shares the keypad decimal code with Period, so a keypad that reports a comma still
    // gives the same key.
    case Qt::Key_Comma:
        return 0x6E;
    case Qt::Key_Slash:
        return 0x6F;
    default:
        // Zero tells VirtualKeyOf to fall through to the main-keyboard mapping.
        return 0;
    }
}

} // namespace

int32_t KeyState(Qt::KeyboardModifiers modifiers) {
    int32_t state = 0;
    if (modifiers & Qt::ControlModifier)
        state |= kKeyStateCtrl;
    if (modifiers & Qt::ShiftModifier)
        state |= kKeyStateShift;
    if (modifiers & Qt::AltModifier)
        state |= kKeyStateAlt;
    return state;
}

int32_t VirtualKeyOf(int qtKey, bool keypad) {
    if (keypad) {
        // A keypad key that KeypadKey returns 0 for, such as Enter, goes on to the ordinary
        // mapping below.
        if (int32_t code = KeypadKey(qtKey))
            return code;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x30 + (qtKey - Qt::Key_0);
    // Relies on Qt's function-key values running consecutively from Key_F1 to Key_F24, so Key_F3
    // becomes vk::kF1 + 2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::kF1 + (qtKey - Qt::Key_F1);
    if (qtKey == Qt::Key_QuoteDbl || qtKey == Qt::Key_Apostrophe)
        return 0xDE;
    // Linear scan of the table; the first match wins, and Key_Equal and Key_Plus both yield 0xBB
    // unless a keypad Plus was already caught above.
    for (const auto& [key, code] : kKeyTable)
        if (key == qtKey)
            return code;
    // 0 means the key has no virtual-key code.
    return 0;
}

int32_t EventKeyCode(int32_t virtualKey) {
    // Only the low byte is kept, so any higher bits in virtualKey are dropped before the
    // translation.
    int32_t code = virtualKey & 0xFF;
    // Keypad digits 0x60-0x69 become 0x30-0x39, so 0x65 gives 0x35, the same code as the main-row
    // 5.
    if (code >= 0x60 && code <= 0x69)
        return 0x30 + (code - 0x60);
    // Keypad minus, decimal and slash become the codes kKeyTable gives Minus, Period and Slash;
    // keypad asterisk and plus (0x6A, 0x6B) pass through unchanged.
    switch (code) {
    case 0x6D:
        return 0xBD;
    case 0x6E:
        return 0xBE;
    case 0x6F:
        return 0xBF;
    default:
        return code;
    }
}

int32_t VirtualKeyOf(const QKeyEvent& event) {
    return VirtualKeyOf(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0);
}

int32_t KeyStateOf(const QKeyEvent& event) {
    Qt::KeyboardModifiers modifiers = event.modifiers();
    // A bare modifier press already carries its own modifier in event.modifiers(). Clearing only
    // that bit leaves the other held modifiers, so Shift held while Ctrl is pressed still counts.
    switch (event.key()) {
    case Qt::Key_Control:
        modifiers &= ~Qt::ControlModifier;
        break;
    case Qt::Key_Shift:
        modifiers &= ~Qt::ShiftModifier;
        break;
    case Qt::Key_Alt:
        modifiers &= ~Qt::AltModifier;
        break;
    default:
        break;
    }
    return KeyState(modifiers);
}

} // namespace rt
