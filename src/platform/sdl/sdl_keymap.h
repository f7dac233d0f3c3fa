// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How the window's key events become what the PC keyboard delivers: scan codes
// of set 1, typed characters in code page 437, and the port's own keys. SDL
// scancodes are passed as plain numbers (their SDL_Scancode values) so that
// nothing outside the SDL back-end needs SDL's headers.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace tamrik::sdl {

// A key as the PC keyboard controller reports it. Grey keys (arrows, Home,
// Ins, right Ctrl, keypad Enter, ...) are sent with the E0h prefix.
struct PcKey {
  int scan = 0;  // 0: no PC key
  bool extended = false;
};

// The PC key of an SDL scancode; scan 0 for keys the PC keyboard does not have.
PcKey pcKeyOf(int sdlScancode);

// The SDL scancode of one of SDL's key names ("A", "Left", "Keypad 7", ...);
// 0 when SDL knows no such name.
int sdlScancodeNamed(std::string_view name);

// What a key press types into the BIOS buffer itself: Esc, Enter, Backspace and
// Tab their control characters; keys that type nothing (arrows, Home ... Del,
// F1..F10, and the keypad while NumLock is off) CHR$(0) + scan code; "" for
// every other key, whose characters arrive as text from the keyboard layout.
std::string typedOnKeyDown(int sdlScancode, bool numLock);

// Keys the port keeps for itself and never passes to the game.
enum class PortKey { None, ToggleFullScreen, Screenshot };

// The key events the window has collected and not yet handed to the game. The
// game sees them only when it waits or polls, so that every event carries the
// tick at which the game took it, as a replay of the same run would.
class PendingInput {
 public:
  // A key went down (or repeats while held). Returns the port's action when the
  // key belongs to the port; such a key, and its release, stays away from the game.
  PortKey keyDown(int sdlScancode, bool numLock, bool altHeld, bool repeat);
  void keyUp(int sdlScancode);
  // Text the keyboard layout typed, in UTF-8.
  void text(std::string_view utf8);
  // The window lost the keyboard: from here on no key counts as held.
  void focusLost();

  bool empty() const { return events_.empty(); }
  std::size_t size() const { return events_.size(); }
  // Hands every collected event to the keyboard, in the order they came.
  void applyTo(Keyboard& keyboard);

 private:
  enum class Kind { Down, Up, Text, ReleaseAll };
  struct Event {
    Kind kind;
    int scan;
    std::string typed;
  };
  void push(Kind kind, int scan, std::string typed = {});

  std::vector<Event> events_;
  // Keys whose press went to the port, so that their release does too.
  std::array<bool, 512> portHeld_{};
};

}  // namespace tamrik::sdl
