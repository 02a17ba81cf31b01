#pragma once

class QKeyEvent;

// The key code the station's key test boxes show: the Windows virtual-key
// number of the key (Escape 27, Shift 16, A 65, F1 112, the keypad's 0 96),
// the same on every platform, rather than the toolkit's own key number.
// Keys without such a number give 0.
int WindowsKeyCode(const QKeyEvent& event);
