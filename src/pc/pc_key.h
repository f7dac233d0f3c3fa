// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace tamrik {

// A key as the PC keyboard controller reports it. Grey keys (arrows, Home,
// Ins, right Ctrl, keypad Enter, ...) are sent with the E0h prefix.
struct PcKey {
  int scan = 0;  // 0: no PC key
  bool extended = false;
};

// The keypad's own keys 7 8 9 / 4 5 6 / 1 2 3 / 0 . (not its - + * / Enter).
bool isKeypadDigitKey(PcKey key);

// What a key press types into the BIOS buffer itself: Esc, Enter, Backspace and
// Tab their control characters; keys that type nothing (arrows, Home ... Del,
// F1..F10, and the keypad while NumLock is off) CHR$(0) + scan code; "" for
// every other key, whose character comes from the keyboard layout. The same
// for the window and the page, whatever names their keys have there.
std::string typedOnKeyDown(PcKey key, bool numLock);

}  // namespace tamrik
