// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/key_names.h"

#include <array>

#include "pc/board.h"
#include "pc/keyboard.h"

namespace tamrik {

namespace {

// The names a key script takes, each a name of the keyboard's table
// (pc/board.h), which gives its scan code. A scan code is written back by the
// first name here that is not of the keypad: the grey keys' names ("home")
// before the keypad's ("kp7"), which share their codes.
constexpr std::string_view kScriptNames[] = {
    "esc",   "1",    "2",    "3",    "4",    "5",   "6",   "7",     "8",     "9",     "0",   "backspace", "tab",
    "enter", "ctrl", "lshift", "rshift", "alt", "space", "home", "up", "pgup", "left", "right", "end", "down",
    "pgdn",  "ins",  "del",  "kp7",  "kp8",  "kp9", "kp4", "kp5",   "kp6",   "kp1",   "kp2", "kp3",       "kp0",
    "q",     "w",    "e",    "r",    "t",    "y",   "u",   "i",     "o",     "p",     "a",   "s",         "d",
    "f",     "g",    "h",    "j",    "k",    "l",   "z",   "x",     "c",     "v",     "b",   "n",         "m",
    "f1",    "f2",   "f3",   "f4",   "f5",   "f6",  "f7",  "f8",    "f9",    "f10",   "f11", "f12",
};

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "1234567890";
constexpr std::string_view kShiftedDigits = "!@#$%^&*()";  // on a US layout

// CHR$(0) + scan code of every key that types an extended code.
constexpr std::array<std::array<char, 2>, 128> kExtended = [] {
  std::array<std::array<char, 2>, 128> a{};
  for (int i = 0; i < 128; ++i) a[static_cast<std::size_t>(i)] = {'\0', static_cast<char>(i)};
  return a;
}();

std::string_view extended(int scan) { return {kExtended[static_cast<std::size_t>(scan)].data(), 2}; }

bool isKeypad(std::string_view name) { return name.size() == 3 && name.substr(0, 2) == "kp"; }

// What a key of a script types on a US layout, without and with Shift.
KeyInfo typedBy(std::string_view name, int scan) {
  if (name.size() == 1) {
    if (const std::size_t at = kLetters.find(name[0]); at != std::string_view::npos)
      return {scan, kLetters.substr(at, 1), kCapitals.substr(at, 1)};
    const std::size_t at = kDigits.find(name[0]);
    return {scan, kDigits.substr(at, 1), kShiftedDigits.substr(at, 1)};
  }
  // The keypad with NumLock on types digits; with Shift it moves the cursor (keypad 5 does nothing).
  if (isKeypad(name)) return {scan, name.substr(2, 1), name == "kp5" ? std::string_view() : extended(scan)};
  auto same = [&](std::string_view typed) { return KeyInfo{scan, typed, typed}; };
  if (name == "esc") return same("\x1b");
  if (name == "backspace") return same("\b");
  if (name == "tab") return same("\t");
  if (name == "enter") return same("\r");
  if (name == "space") return same(" ");
  if (name == "ctrl" || name == "alt" || name == "lshift" || name == "rshift") return same({});
  // The grey keys and the function keys.
  return same(extended(scan));
}

int scanOf(std::string_view name) {
  for (const BoardKey& k : boardKeys())
    if (k.name == name) return k.key.scan;
  return 0;
}

}  // namespace

std::optional<KeyInfo> keyByName(std::string_view name) {
  for (std::string_view n : kScriptNames)
    if (n == name) return typedBy(n, scanOf(n));
  return std::nullopt;
}

std::string keyName(int scanCode) {
  std::string_view keypad;
  for (std::string_view n : kScriptNames) {
    if (scanOf(n) != scanCode) continue;
    if (!isKeypad(n)) return std::string(n);
    if (keypad.empty()) keypad = n;
  }
  if (!keypad.empty()) return std::string(keypad);
  return std::string("sc:").append(std::to_string(scanCode));
}

}  // namespace tamrik
