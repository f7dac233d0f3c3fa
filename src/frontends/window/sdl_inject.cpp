// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/window/sdl_inject.h"
#include "frontends/window/sdl_library.h"

#include <SDL.h>

namespace tamrik::sdl {

// Feeds made-up input to SDL. The two push functions fill a zeroed event and put it into SDL's
// queue, where the window's event loop finds it like any other, while VirtualPad attaches a
// virtual joystick and sets its buttons and axes directly. A pad takes input only once it is both
// attached and opened, which a non-null joystick_ records.
bool pushKey(int sdlScancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(sdlScancode);
  // The key code follows the current layout, as for a real press. keysym.mod stays 0, so the
  // handler sees no Shift, Ctrl, Alt or Num Lock.
  e.key.keysym.sym = sdl::api().GetKeyFromScancode(e.key.keysym.scancode);
  e.key.windowID = sdl::api().GetWindowID(sdl::api().GetKeyboardFocus());
  // SDL returns 0 when an event filter drops the event and a negative number on failure; both
  // become false.
  return sdl::api().PushEvent(&e) == 1;
}

bool pushWindowClosed() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return sdl::api().PushEvent(&e) == 1;
}

int padButtonNamed(const std::string& name) {
  return static_cast<int>(sdl::api().GameControllerGetButtonFromString(name.c_str()));
}

VirtualPad::VirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Tamrik test pad";
  deviceIndex_ = sdl::api().JoystickAttachVirtualEx(&desc);
  if (deviceIndex_ < 0) {
    error_ = std::string("no virtual joystick: ") + sdl::api().GetError();
    return;
  }
  joystick_ = sdl::api().JoystickOpen(deviceIndex_);
  if (!joystick_) error_ = std::string("cannot open the virtual joystick: ") + sdl::api().GetError();
}

VirtualPad::~VirtualPad() { detach(); }

void VirtualPad::button(int sdlButton, bool down) {
  if (joystick_)
    sdl::api().JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick_), sdlButton, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPad::leftStick(int x, int y) {
  if (!joystick_) return;
  auto* j = static_cast<SDL_Joystick*>(joystick_);
  sdl::api().JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
  sdl::api().JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
}

void VirtualPad::detach() {
  if (!joystick_) return;
  sdl::api().JoystickClose(static_cast<SDL_Joystick*>(joystick_));
  // Cleared so that a second call, such as the destructor's after an explicit detach, returns at
  // once.
  joystick_ = nullptr;
  sdl::api().JoystickDetachVirtual(deviceIndex_);
}

}  // namespace tamrik::sdl
