// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How the page names its keys and controller buttons for the live core. Keys
// are named as the browser names them in KeyboardEvent.code ("KeyA",
// "ArrowLeft", "Numpad7"): the place of the key on the board, whatever the
// layout (pc/board.h has them). Nothing here needs a browser, so the rules are
// tested natively.

#include <string>
#include <string_view>

#include "frontends/live/live_input.h"
#include "pc/pc_key.h"

namespace tamrik::web {

// The PC key of a KeyboardEvent.code; scan 0 for keys the PC keyboard does not have.
PcKey pcKeyOf(std::string_view code);

// What a key press types into the BIOS buffer itself: typedOnKeyDown of its PC key.
std::string typedOnKeyDown(std::string_view code, bool numLock);

// Modifiers held at a key event.
struct Modifiers {
  bool shift = false, ctrl = false, alt = false, altGraph = false, meta = false;
  bool numLock = true;
  bool any() const { return shift || ctrl || alt || altGraph || meta; }
};

// A key went down (or repeats while held): `code` is KeyboardEvent.code,
// `key` KeyboardEvent.key (the character the layout types, or a name such
// as "Enter" or "Dead"). The key goes to the core with the character it types:
// none with Ctrl or the system key held (they are shortcuts), except where
// AltGr types it. On layouts whose number row types no digits without Shift
// (AZERTY) the number-row key pressed without a modifier types its digit.
PortKey keyDown(LiveInput& input, std::string_view code, std::string_view key, Modifiers mods, bool repeat);
void keyUp(LiveInput& input, std::string_view code);

// The settings file that the page keeps for its keys: the key.ACTION and
// pad.ACTION lines, read as the window reads tamrik.conf (other settings are
// the window's and change nothing here). The input takes the bindings they
// give, every action they do not name at its default; a line that cannot be
// read is left out. Returns "" or what was wrong, one line each, as the command
// line says it ("tamrik: tamrik.conf:3: key.jump: no key is called ...").
std::string setBindings(LiveInput& input, std::string_view settingsText);
// The input's bindings as those lines.
std::string bindingsText(const LiveInput& input);

}  // namespace tamrik::web
