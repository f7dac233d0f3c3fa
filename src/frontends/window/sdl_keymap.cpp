// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/window/sdl_keymap.h"
#include "frontends/window/sdl_library.h"

#include <SDL.h>

#include "frontends/live/live_input.h"
#include "pc/board.h"

namespace tamrik::sdl {

// SDL numbers keys by their USB usage and its controller buttons by the places the core names.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_NONUSHASH == 50 &&
              SDL_SCANCODE_KP_7 == 95 && SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_INTERNATIONAL1 == 135);
// Button numbers from SDL's events go to the live input unconverted, so a difference between the
// two sets has to stop the build.
static_assert(SDL_CONTROLLER_BUTTON_A == kPadA && SDL_CONTROLLER_BUTTON_Y == kPadY &&
              SDL_CONTROLLER_BUTTON_BACK == kPadBack && SDL_CONTROLLER_BUTTON_START == kPadStart &&
              SDL_CONTROLLER_BUTTON_DPAD_UP == 11 && SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14);

PcKey pcKeyOf(int sdlScancode) { return pcKeyOfUsb(sdlScancode); }

int sdlScancodeNamed(std::string_view name) {
  // A string_view need not end in a zero byte, which SDL's C function needs; the copy adds one.
  const std::string n(name);
  return static_cast<int>(sdl::api().GetScancodeFromName(n.c_str()));
}

std::string typedOnKeyDown(int sdlScancode, bool numLock) {
  return tamrik::typedOnKeyDown(pcKeyOf(sdlScancode), numLock);
}

bool numberRowTypesDigit(int sdlScancode, int layoutKeycode, bool modifierHeld) {
  // The scancodes run 1 to 9 and then 0 without a gap, so one range covers the row.
  if (modifierHeld || sdlScancode < SDL_SCANCODE_1 || sdlScancode > SDL_SCANCODE_0) return false;
  // AZERTY gives '&' for the first key, outside '0' to '9', so the result is true; a US layout
  // gives '1' and the result is false.
  return !(layoutKeycode >= SDLK_0 && layoutKeycode <= SDLK_9);
}

}  // namespace tamrik::sdl
