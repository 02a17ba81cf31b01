/*
 * Turns a Qt key event into the Windows virtual-key number. Digits, letters and function keys are
 * worked out from their contiguous Qt ranges. The keypad operators come from a small table that is
 * read only when the keypad modifier is set. Every other key comes from a general table, where the
 * shifted and unshifted symbols of one physical key share a number. Anything else gives 0.
 */
#include "widgets/windowskeys.h"

#include <QKeyEvent>

namespace {

// Pairs one Qt key with its number. A key may appear in both tables with different numbers.
struct KeyCode {
    int qtKey;
    int code;
};

// Keys whose number does not follow from a range below.
constexpr KeyCode keyCodes[] = {
    {Qt::Key_Backspace, 8},   {Qt::Key_Tab, 9},         {Qt::Key_Backtab, 9},     {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},      {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},      {Qt::Key_CapsLock, 20},   {Qt::Key_Escape, 27},     {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},     {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},        {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},       {Qt::Key_Up, 38},         {Qt::Key_Right, 39},      {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},      {Qt::Key_Insert, 45},     {Qt::Key_Delete, 46},     {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},       {Qt::Key_NumLock, 144},   {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},     {Qt::Key_Equal, 187},     {Qt::Key_Plus, 187},      {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},      {Qt::Key_Minus, 189},     {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},   {Qt::Key_Slash, 191},     {Qt::Key_Question, 191},  {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},       {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
};

// The keypad's operators have numbers of their own.
constexpr KeyCode keypadCodes[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109}, {Qt::Key_Period, 110}, {Qt::Key_Slash, 111},
};

} // namespace

int WindowsKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    // The same Qt digit gives two numbers: keypad 7 gives 96 + 7 = 103, and the main row's 7 gives
    // 48 + 7 = 55.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? 96 : 48) + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 65 + (key - Qt::Key_A);
    // F24 gives 112 + 23 = 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // The keypad table must be read before the general one, because Plus, Minus, Period and Slash
    // are also there with main-keyboard numbers; keypad + would otherwise give 187 instead of 107.
    // Keypad keys missing from this table fall through to the general table.
    if (keypad) {
        for (const KeyCode& k : keypadCodes) {
            if (k.qtKey == key)
                return k.code;
        }
    }
    for (const KeyCode& k : keyCodes) {
        if (k.qtKey == key)
            return k.code;
    }
    // Keys in no range and in neither table.
    return 0;
}
