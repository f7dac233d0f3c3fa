// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How the window names its keys and buttons for the live core: SDL scancodes
// (passed as plain numbers, their SDL_Scancode values, so that nothing outside
// the SDL back-end needs SDL's headers) are the USB usages of pc/board.h, and
// SDL's controller buttons are the core's places of buttons.

#include <string>
#include <string_view>

#include "pc/pc_key.h"

namespace tamrik::sdl {

// The PC key of an SDL scancode; scan 0 for keys the PC keyboard does not have.
PcKey pcKeyOf(int sdlScancode);

// The SDL scancode of one of SDL's key names ("A", "Left", "Keypad 7", ...);
// 0 when SDL knows no such name.
int sdlScancodeNamed(std::string_view name);

// What a key press types into the BIOS buffer itself: typedOnKeyDown of its PC key.
std::string typedOnKeyDown(int sdlScancode, bool numLock);

// True when a number-row key should type its digit rather than the layout's
// character: on a layout whose key types no digit without Shift (AZERTY; the
// layout's key code for it, an SDL_Keycode, says so), pressed without Shift,
// AltGr or Ctrl. On US and German layouts the row types digits itself, and
// Shift, AltGr and Ctrl keep whatever the layout types ("!" stays "!").
bool numberRowTypesDigit(int sdlScancode, int layoutKeycode, bool modifierHeld);

}  // namespace tamrik::sdl
