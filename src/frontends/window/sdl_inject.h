// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Input put into the window's event queue as if the system had sent it: for
// tests and tools that drive the window without a real keyboard or controller.

#include <string>

namespace tamrik::sdl {

// A key event of the SDL scancode `sdlScancode` (see sdlScancodeNamed).
bool pushKey(int sdlScancode, bool down);

// The window closed by the player, as SDL reports it (SDL_QUIT). Safe to
// call from any thread.
bool pushWindowClosed();

// The SDL_GameControllerButton of one of SDL's button names ("a", "dpleft",
// "start", ...), or -1.
int padButtonNamed(const std::string& name);

// A game controller that exists only in SDL (its virtual joystick driver),
// attached while the object lives. SDL must be started (a window open).
class VirtualPad {
 public:
  VirtualPad();
  ~VirtualPad();
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool attached() const { return joystick_ != nullptr; }
  const std::string& error() const { return error_; }
  void button(int sdlButton, bool down);
  // The left stick: x and y from -32768 to 32767.
  void leftStick(int x, int y);
  // Pulls the controller out, as a player unplugs it.
  void detach();

 private:
  int deviceIndex_ = -1;
  void* joystick_ = nullptr;
  std::string error_;
};

}  // namespace tamrik::sdl
