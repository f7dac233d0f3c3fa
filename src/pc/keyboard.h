// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tamrik {

// PC keyboard scan codes (set 1) that the game and its back-ends name.
namespace scan {
inline constexpr int kEsc = 1;
inline constexpr int kBackspace = 14;
inline constexpr int kTab = 15;
inline constexpr int kE = 18;
inline constexpr int kP = 25;
inline constexpr int kEnter = 28;
inline constexpr int kCtrl = 29;
inline constexpr int kK = 37;
inline constexpr int kL = 38;
inline constexpr int kLeftShift = 42;
inline constexpr int kRightShift = 54;
inline constexpr int kAlt = 56;
inline constexpr int kSpace = 57;
inline constexpr int kF1 = 59;
inline constexpr int kHome = 71;  // keypad 7
inline constexpr int kUp = 72;    // keypad 8
inline constexpr int kPgUp = 73;  // keypad 9
inline constexpr int kLeft = 75;  // keypad 4
inline constexpr int kRight = 77; // keypad 6
inline constexpr int kEnd = 79;   // keypad 1
inline constexpr int kDown = 80;  // keypad 2
inline constexpr int kPgDn = 81;  // keypad 3
inline constexpr int kIns = 82;   // keypad 0
inline constexpr int kDel = 83;
inline constexpr int kF11 = 87;
inline constexpr int kF12 = 88;
inline constexpr int kExtendedPrefix = 0x60;  // the E0h prefix seen as a release
}  // namespace scan

// The keyboard as the game sees it: the held-key table kept by the game's own
// keyboard handler while it is installed, and the BIOS queue of typed keys that
// fills while it is not.
class Keyboard {
 public:
  static constexpr std::size_t kQueueLimit = 15;  // the BIOS buffer holds 15 keys

  // --- the game's side ---
  void installHandler() { installed_ = true; }
  // Clears entries 1..127 (entry 0 is left alone) and gives the keys back to the BIOS.
  void removeHandler();
  bool handlerInstalled() const { return installed_; }
  // Whether the key is held.
  bool keyHeld(int scanCode) const;
  // "" when nothing is waiting, one character, or CHR$(0) + scan code.
  std::string takeKey();
  bool keyWaiting() const { return !queue_.empty(); }

  // --- the back-end's side: what the keyboard hardware delivers ---
  // A make code. With the handler installed it marks the key held and types
  // nothing; without it, `typed` (empty for keys that type nothing) goes into
  // the queue.
  void keyDown(int scanCode, std::string_view typed);
  // A break code: with the handler installed the key is no longer held.
  void keyUp(int scanCode);
  // A typed character that comes with no scan code of its own.
  void typeText(std::string_view typed);
  // Nothing counts as held any more (the window lost the keyboard).
  void releaseAll();

  const std::array<std::uint8_t, 128>& state() const { return state_; }

 private:
  std::array<std::uint8_t, 128> state_{};
  std::deque<std::string> queue_;
  bool installed_ = false;
};

// Upper case as the game converts keys: a-z and the code-page-437 letters
// ä ö ü é ñ å ç become A-Z and Ä Ö Ü É Ñ Å Ç; every other byte stays.
std::string upperCase(std::string_view s);

// CHR$(0) + scan code: how a key that types nothing reads from the queue.
inline std::string extendedKey(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

}  // namespace tamrik
