// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The keys of the PC keyboard, once: for each its scan code of set 1 (and the
// E0h prefix of the grey keys), the name the settings and the key scripts give
// it, its USB usage (the number SDL gives a key) and the browser's
// KeyboardEvent.code. Every map of keys in the program is made from this one.

#include <span>
#include <string_view>

#include "pc/pc_key.h"

namespace tamrik {

struct BoardKey {
  std::string_view name;  // "esc", "a", "kp7", "left", ...; "" for a key no name gives
  PcKey key;
  int usb = 0;                // the USB usage; 0: a further name of a key listed before
  std::string_view code;      // KeyboardEvent.code; "" where the browser has none
};

// Every key, in the order of its scan code; rows further down that give a key
// already listed are further names of it (by name, USB usage or code).
std::span<const BoardKey> boardKeys();

// The PC key of a USB usage (an SDL scancode); scan 0 for keys the PC keyboard does not have.
PcKey pcKeyOfUsb(int usage);
// The PC key of a KeyboardEvent.code; scan 0 for keys the PC keyboard does not have.
PcKey pcKeyOfCode(std::string_view code);

}  // namespace tamrik
