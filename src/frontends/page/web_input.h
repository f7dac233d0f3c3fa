// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How the page's key, touch and game-controller events become what the PC
// keyboard delivers: scan codes of set 1 and typed characters in code page 437.
// Keys are named as the browser names them in KeyboardEvent.code ("KeyA",
// "ArrowLeft", "Numpad7"): the place of the key on the board, whatever the
// layout. Nothing here needs a browser, so the rules are tested natively.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/key_events.h"
#include "pc/keyboard.h"
#include "pc/pc_key.h"

namespace tamrik::web {

// The PC key of a KeyboardEvent.code; scan 0 for keys the PC keyboard does not have.
PcKey pcKeyOf(std::string_view code);

// What a key press types into the BIOS buffer itself: typedOnKeyDown of its PC key.
std::string typedOnKeyDown(std::string_view code, bool numLock);

// Keys the page keeps for itself and never passes to the game.
enum class PortKey { None, ToggleFullScreen, Screenshot };

// Modifiers held at a key event.
struct Modifiers {
  bool shift = false, ctrl = false, alt = false, altGraph = false, meta = false;
  bool numLock = true;
  bool any() const { return shift || ctrl || alt || altGraph || meta; }
};

// The PC key a control of a game controller in the browser's standard layout
// stands for (Gamepad.buttons index): the d-pad the arrows, A (0) Space, X (2)
// and B (1) the safe jumps left and right (keypad 7 and 9), Start (9) Esc,
// Back (8) P; 0 for the other buttons. As in the window.
int padButtonScan(int button);
// What a controller's key types while the game's handler is not installed:
// the arrows and safe jumps CHR$(0) + code as the grey keys, Space " ", Esc its
// control character, P "p".
std::string padTyped(int scan);
// How far the left stick must lean (of 1) to count as an arrow, and how far
// back it must come to let the arrow go: the window's 16000 and 12000 of 32767.
inline constexpr double kStickPress = 16000.0 / 32767.0;
inline constexpr double kStickRelease = 12000.0 / 32767.0;

// The key events the page has collected and not yet handed to the game. The
// game sees them only when it waits or polls, so that every event carries the
// tick at which the game took it, as a replay of the same run would.
class PendingInput {
 public:
  // A key went down (or repeats while held): `code` is KeyboardEvent.code,
  // `key` KeyboardEvent.key (the character the layout types, or a name such
  // as "Enter" or "Dead"). Returns the page's action when the key belongs to
  // the page; such a key, and its release, stays away from the game.
  //
  // On layouts whose number row types no digits without Shift (AZERTY) the
  // number-row key pressed without a modifier types its digit instead of the
  // layout's character, so that the menus, which ask for digits, can be
  // answered there as anywhere else; with Shift, AltGr or Ctrl it keeps what
  // the layout types.
  PortKey keyDown(std::string_view code, std::string_view key, Modifiers mods, bool repeat);
  void keyUp(std::string_view code);
  // The page lost the keyboard: from here on no key counts as held.
  void focusLost();

  // A control of a game controller or of the touch pad (`source`) pressed or
  // let go; it stands for the PC key `scan` and types `typed` where the game
  // reads typed keys. A PC key counts as held while any control of any pad holds it.
  void padControl(int pad, int source, int scan, std::string_view typed, bool down);
  // A game controller with the browser's standard layout: button `button`.
  void padButton(int pad, int button, bool down);
  // Its left stick, each axis from -1 to 1, with some play so that it does not flicker.
  void padStick(int pad, double x, double y);
  // The controller is gone: every key it held is let go.
  void padRemoved(int pad);

  // Events collected so far came while the game's held-key handler had the
  // keyboard and the game was not waiting (long work shown step by step): they
  // keep their effect on the held keys but type nothing.
  void swallowTyping();

  bool empty() const { return events_.empty(); }
  std::size_t size() const { return events_.size(); }
  // Hands every collected event to the keyboard, in the order they came,
  // reporting to `recorder` (when given) each effect on what the game reads,
  // stamped with `tick`: the window's recorder, so that a headless replay of
  // the lines plays the same game. True when any event changed what the game
  // reads: a held key, or a key in the queue.
  bool applyTo(Keyboard& keyboard, std::uint64_t tick = 0, KeyRecorder* recorder = nullptr);

 private:
  using Kind = KeyEvents::Kind;
  void push(Kind kind, int scan, std::string typed = {});
  int padHolders(int scan) const;

  KeyEvents events_;
  // Keys (by code) whose press went to the page, so that their release does too.
  std::map<std::string, bool, std::less<>> portHeld_;
  // The controls each pad holds, and the PC key each stands for.
  std::map<int, std::map<int, int>> padHeld_;
};

}  // namespace tamrik::web
