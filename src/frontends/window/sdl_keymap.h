// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How the window's key events become what the PC keyboard delivers: scan codes
// of set 1, typed characters in code page 437, and the port's own keys. SDL
// scancodes are passed as plain numbers (their SDL_Scancode values) so that
// nothing outside the SDL back-end needs SDL's headers.

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/key_events.h"
#include "pc/keyboard.h"
#include "pc/pc_key.h"
#include "pc/key_bindings.h"

namespace tamrik::sdl {

// The PC key of an SDL scancode; scan 0 for keys the PC keyboard does not have.
PcKey pcKeyOf(int sdlScancode);

// The SDL scancode of one of SDL's key names ("A", "Left", "Keypad 7", ...);
// 0 when SDL knows no such name.
int sdlScancodeNamed(std::string_view name);

// What a key press types into the BIOS buffer itself: typedOnKeyDown of its PC key.
std::string typedOnKeyDown(int sdlScancode, bool numLock);

// Keys the port keeps for itself and never passes to the game.
enum class PortKey { None, ToggleFullScreen, Screenshot };

// True when a number-row key should type its digit rather than the layout's
// character: on a layout whose key types no digit without Shift (AZERTY; the
// layout's key code for it, an SDL_Keycode, says so), pressed without Shift,
// AltGr or Ctrl. On US and German layouts the row types digits itself, and
// Shift, AltGr and Ctrl keep whatever the layout types ("!" stays "!").
bool numberRowTypesDigit(int sdlScancode, int layoutKeycode, bool modifierHeld);

// The PC key a game-controller button stands for (SDL_GameControllerButton
// values): the d-pad the arrows, A Space, X and B the safe jumps left and right
// (keypad 7 and 9), Start Esc, Back P; 0 for the other buttons.
int padButtonScan(int sdlButton);
// What a controller's key types while the game's handler is not installed:
// the arrows and safe jumps CHR$(0) + code as the grey keys, Space " ", Esc its
// control character, P "p".
std::string padTyped(int scan);
// How far (of 32767) the left stick must lean to count as an arrow, and how
// far back it must come to let the arrow go.
inline constexpr int kStickPress = 16000;
inline constexpr int kStickRelease = 12000;

// The key events the window has collected and not yet handed to the game. The
// game sees them only when it waits or polls, so that every event carries the
// tick at which the game took it, as a replay of the same run would.
class PendingInput {
 public:
  PendingInput() { setBindings(KeyBindings{}); }
  // The keys and controller buttons of the game's actions. Each key goes to
  // the game as the scan codes its actions stand for; a key of no action goes
  // as itself, and every key types into the menus what it types.
  void setBindings(const KeyBindings& bindings);

  // A key went down (or repeats while held). Returns the port's action when the
  // key belongs to the port; such a key, and its release, stays away from the game.
  //
  // `digitWanted` is for layouts whose number row types no digits without
  // Shift (AZERTY): the number-row key pressed without Shift, AltGr or Ctrl on
  // such a layout types its digit instead of the layout's character, so that
  // the menus, which ask for digits, can be answered there as anywhere else.
  PortKey keyDown(int sdlScancode, bool numLock, bool altHeld, bool repeat, bool digitWanted = false);
  void keyUp(int sdlScancode);
  // Text the keyboard layout typed, in UTF-8.
  void text(std::string_view utf8);
  // The window lost the keyboard: from here on no key counts as held.
  void focusLost();

  // A game controller's control (`source`: a button, or a direction of the
  // stick) pressed or let go; it stands for the PC key `scan`. A PC key counts
  // as held while any control of any controller holds it.
  void padControl(int pad, int source, int scan, bool down);
  // The controller is gone: every key it held is let go.
  void padRemoved(int pad);
  // A controller's button (an SDL_GameControllerButton) pressed or let go: it
  // holds the keys of its actions.
  void padButton(int pad, int sdlButton, bool down);

  // Events collected so far came while the game's held-key handler had the
  // keyboard and the game was not waiting (long work shown step by step): they
  // keep their effect on the held keys but type nothing, as the handler would
  // have swallowed them.
  void swallowTyping();

  bool empty() const { return events_.empty(); }
  std::size_t size() const { return events_.size(); }
  // Hands every collected event to the keyboard, in the order they came.
  void applyTo(Keyboard& keyboard) { (void)applyTo(keyboard, 0, nullptr); }
  // The same, reporting to `recorder` (when given) each effect on what the
  // game reads, stamped with `tick`. True when any event changed what the game
  // reads: a held key, or a key in the queue.
  bool applyTo(Keyboard& keyboard, std::uint64_t tick, KeyRecorder* recorder);

 private:
  using Kind = KeyEvents::Kind;
  void push(Kind kind, int scan, std::string typed = {});
  // The scan codes a key (by SDL scancode) or a button holds.
  const std::vector<int>& scansOf(int sdlScancode) const;

  KeyEvents events_;
  // Keys whose press went to the port, so that their release does too.
  std::array<bool, 512> portHeld_{};
  // The digit the next text becomes (see keyDown), or 0.
  char digitForText_ = 0;
  // The controls each controller holds, and the PC key each stands for.
  std::map<int, std::map<int, int>> padHeld_;
  int padHolders(int scan) const;

  std::vector<std::vector<int>> keyScans_;     // by SDL scancode
  std::vector<std::vector<int>> buttonScans_;  // by SDL controller button
  // The codes that a key the player chose gives besides a key of its own:
  // such a code counts as held while any of its keys is.
  std::bitset<128> shared_;
  std::map<int, std::set<int>> keyHolders_;  // for those codes, the keys holding them
};

}  // namespace tamrik::sdl
