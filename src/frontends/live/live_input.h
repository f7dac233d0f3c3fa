// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How the live back-ends' keys, touches and game controllers become what the
// PC keyboard delivers, the same for the window and the page: each back-end
// names its key by the PC key it is (pc/board.h) and its controller's buttons
// by their place (padButtonNames()); everything after that is here.

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/key_events.h"
#include "pc/key_bindings.h"
#include "pc/keyboard.h"
#include "pc/pc_key.h"

namespace tamrik {

// Keys the port keeps for itself and never passes to the game.
enum class PortKey { None, ToggleFullScreen, Screenshot, KeyCard, Resume };

// A controller's buttons by their place: the index of their name in
// padButtonNames() ("a" 0, "b" 1, "x" 2, "y" 3, "back" 4, "guide" 5,
// "start" 6, ..., "dpup" 11 .. "dpright" 14), which is SDL's numbering.
inline constexpr int kPadA = 0, kPadB = 1, kPadX = 2, kPadY = 3, kPadBack = 4, kPadStart = 6;
// The PC key a button stands for unless the settings say otherwise: the d-pad
// the arrows, A Space, X and B the safe jumps left and right (keypad 7 and 9),
// Start Esc, Back P; 0 for the other buttons.
int padButtonScan(int button);
// The button of the browser's standard controller layout (Gamepad.buttons
// index), as a place above; -1 for a control the game has no use for.
int standardPadButton(int index);
// What a controller's key types while the game's handler is not installed:
// the arrows and safe jumps CHR$(0) + code as the grey keys, Space " ", Esc its
// control character, P "p".
std::string padTyped(int scan);
// How far the left stick must lean (of 1) to count as an arrow, and how far
// back it must come to let the arrow go.
inline constexpr double kStickPress = 16000.0 / 32767.0;
inline constexpr double kStickRelease = 12000.0 / 32767.0;

// Which screen waits for typed keys, for the controller's buttons: on the
// menu, the question and the slot screens they type the keys those screens
// ask for, so that a controller alone plays the whole game.
enum class PadScreen { Other, Menu, Question, Slots };
// The key a button types on such a screen; scan 0 where it types what it
// types elsewhere.
struct PadMenuKey {
  int scan = 0;
  std::string_view typed;
};
PadMenuKey padMenuKey(PadScreen screen, int button);

// The key events the back-end has collected and not yet handed to the game.
// The game sees them only when it waits or polls, so that every event carries
// the tick at which the game took it, as a replay of the same run would.
class LiveInput {
 public:
  LiveInput() { setBindings(KeyBindings{}); }
  // The keys and controller buttons of the game's actions. Each key goes to
  // the game as the scan codes its actions stand for; a key of no action goes
  // as itself, and every key types into the menus what it types.
  void setBindings(const KeyBindings& bindings);
  const KeyBindings& bindings() const { return bindings_; }
  // Counts every change of the bindings: the key card names them.
  std::uint64_t bindingsRevision() const { return bindingsRevision_; }

  // A key went down (or repeats while held). Returns the port's action when
  // the key belongs to the port; such a key, and its release, stays away from
  // the game. While the game is paused by the port, a key that is not the
  // port's resumes it and is the port's too.
  //
  // `digitWanted`: the number-row key pressed without a modifier on a layout
  // whose number row types no digits without Shift (AZERTY): the text that
  // follows becomes the digit, so that the menus, which ask for digits, can
  // be answered there as anywhere else.
  PortKey keyDown(PcKey key, bool numLock, bool altHeld, bool repeat, bool digitWanted = false);
  void keyUp(PcKey key);
  // Text the keyboard layout typed with the last key, in UTF-8.
  void text(std::string_view utf8);
  // The back-end lost the keyboard (the window its focus, the page was
  // hidden): from here on no key counts as held, and the touch pad and the
  // controllers are read again from scratch.
  void focusLost();
  // Whether the keyboard was lost since the last look.
  bool takeFocusLoss();

  // A control of a game controller or of the touch pad (`source`) pressed or
  // let go; it stands for the PC key `scan` and types `typed` where the game
  // reads typed keys. A PC key counts as held while any control of any pad
  // holds it. A press of a control that is held already is a new press: its
  // release went astray (a touch that ended on a button the page took away).
  void padControl(int pad, int source, int scan, std::string_view typed, bool down);
  // A controller's button (by place, see padButtonScan) pressed or let go:
  // it holds the keys of its actions, and types what the screen asks for.
  void padButton(int pad, int button, bool down);
  // Its left stick, each axis from -1 to 1, with some play so that it does not flicker.
  void padStick(int pad, double x, double y);
  // The controller is gone: every key it held is let go.
  void padRemoved(int pad);
  void setPadScreen(PadScreen screen) { padScreen_ = screen; }

  // The port pauses the game (the keyboard was lost, the key card is shown):
  // the next key, button or touch resumes it and reaches the game no further.
  void pause(bool withKeyCard = false);
  void resume();
  bool paused() const { return paused_; }
  bool keyCardShown() const { return keyCard_; }

  // Events collected so far came while the game's held-key handler had the
  // keyboard and the game was not waiting (long work shown step by step): they
  // keep their effect on the held keys but type nothing.
  void swallowTyping() { events_.swallowTyping(); }

  // Forgets the events collected so far: the game takes its keys from
  // elsewhere (a script plays). The port's own keys have had their effect.
  void dropGameEvents() { events_ = KeyEvents(); }

  bool empty() const { return events_.empty(); }
  std::size_t size() const { return events_.size(); }
  // Hands every collected event to the keyboard, in the order they came.
  bool applyTo(Keyboard& keyboard) { return applyTo(keyboard, 0, nullptr); }
  // The same, reporting to `recorder` (when given) each effect on what the
  // game reads, stamped with `tick`. True when any event changed what the game
  // reads: a held key, or a key in the queue.
  bool applyTo(Keyboard& keyboard, std::uint64_t tick, KeyRecorder* recorder) {
    return events_.applyTo(keyboard, tick, recorder);
  }

 private:
  using Kind = KeyEvents::Kind;
  void push(Kind kind, int scan, std::string typed = {}) { events_.push(kind, scan, std::move(typed)); }
  static std::size_t indexOf(PcKey key) { return static_cast<std::size_t>(key.scan) + (key.extended ? 128u : 0u); }
  int padHolders(int scan) const;
  // A press that only resumes the paused game: true when it did.
  bool resumedBy();
  void release(int pad, int source);

  KeyEvents events_;
  KeyBindings bindings_;
  std::uint64_t bindingsRevision_ = 0;
  // Keys whose press went to the port, so that their release does too.
  std::array<bool, 256> portHeld_{};
  // The digit the next text becomes (see keyDown), or 0.
  char digitForText_ = 0;
  // The next text belongs to a key the port took.
  bool textSwallowed_ = false;
  bool focusLost_ = false;
  bool paused_ = false;
  bool keyCard_ = false;
  PadScreen padScreen_ = PadScreen::Other;
  // The controls each pad holds, and the PC key each stands for.
  std::map<int, std::map<int, int>> padHeld_;

  std::array<std::vector<int>, 256> keyScans_;  // by indexOf
  std::vector<std::vector<int>> buttonScans_;   // by button place
  // The codes that a key the player chose gives besides a key of its own:
  // such a code counts as held while any of its keys is.
  std::bitset<128> shared_;
  std::map<int, std::set<std::size_t>> keyHolders_;  // for those codes, the keys holding them
};

}  // namespace tamrik
