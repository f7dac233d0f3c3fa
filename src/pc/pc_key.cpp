// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/pc_key.h"

#include "pc/keyboard.h"

namespace tamrik {

// Settles which keys type a fixed text whatever the keyboard layout. typedOnKeyDown tries the
// control keys, then F1 to F10, the grey keys and last the keypad, which isKeypadDigitKey picks
// out; 74 and 78 are the keypad's minus and plus, lying inside the range of its digits.
bool isKeypadDigitKey(PcKey key) {
  return !key.extended && key.scan >= scan::kHome && key.scan <= scan::kDel && key.scan != 74 && key.scan != 78;
}

std::string typedOnKeyDown(PcKey key, bool numLock) {
  switch (key.scan) {
    case scan::kEsc: return "\x1b";
    case scan::kEnter: return "\r";  // both Enter keys
    case scan::kBackspace: return "\b";
    case scan::kTab: return "\t";
    default: break;
  }
  const bool f1ToF10 = key.scan >= scan::kF1 && key.scan <= scan::kF1 + 9;
  if (f1ToF10) return extendedKey(key.scan);
  // Grey keys share scan codes with the keypad, so they are told apart by the prefix and answered
  // before NumLock counts.
  if (key.extended && key.scan >= scan::kHome && key.scan <= scan::kDel) return extendedKey(key.scan);
  if (isKeypadDigitKey(key) && !numLock) {
    // Keypad 5 has no cursor function and types nothing at all.
    if (key.scan == 76) return {};
    return extendedKey(key.scan);
  }
  return {};
}

}  // namespace tamrik
