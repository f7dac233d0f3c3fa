// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sdl/sdl_inject.h"

#include <SDL.h>

namespace tamrik::sdl {

// Feeds made-up input to SDL along two paths: key events and a quit request go onto SDL's event
// queue, while pad input goes through a virtual joystick that VirtualPad attaches and opens. A
// failed set-up leaves its reason in error_ and joystick_ null. Every later pad call tests that
// pointer first, so it then does nothing.
bool pushKey(int sdlScancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(sdlScancode);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  e.key.windowID = SDL_GetWindowID(SDL_GetKeyboardFocus());
  // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it.
  return SDL_PushEvent(&e) == 1;
}

bool pushWindowClosed() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return SDL_PushEvent(&e) == 1;
}

// An unknown name gives SDL_CONTROLLER_BUTTON_INVALID, which is -1.
int padButtonNamed(const std::string& name) {
  return static_cast<int>(SDL_GameControllerGetButtonFromString(name.c_str()));
}

VirtualPad::VirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Tamrik test pad";
  deviceIndex_ = SDL_JoystickAttachVirtualEx(&desc);
  if (deviceIndex_ < 0) {
    error_ = std::string("no virtual joystick: ") + SDL_GetError();
    return;
  }
  joystick_ = SDL_JoystickOpen(deviceIndex_);
  if (!joystick_) error_ = std::string("cannot open the virtual joystick: ") + SDL_GetError();
}

VirtualPad::~VirtualPad() { detach(); }

void VirtualPad::button(int sdlButton, bool down) {
  if (joystick_)
    SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick_), sdlButton, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPad::leftStick(int x, int y) {
  if (!joystick_) return;
  auto* j = static_cast<SDL_Joystick*>(joystick_);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
}

void VirtualPad::detach() {
  // Null after the first call, so the destructor may follow an explicit detach.
  if (!joystick_) return;
  SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
  joystick_ = nullptr;
  SDL_JoystickDetachVirtual(deviceIndex_);
}

}  // namespace tamrik::sdl
