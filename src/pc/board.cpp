// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/board.h"

#include <array>

namespace tamrik {

namespace {

// A single constant table of keyboard keys backs three kinds of lookup. boardKeys hands out the
// table itself for callers that search by name or scan code, pcKeyOfUsb reads an array filled from
// the table during compilation, and pcKeyOfCode walks the rows until one matches. A new key
// therefore needs only a new row. Nothing here changes at run time, so the lookups need no set-up
// call and can run in any order.
constexpr PcKey plain(int scan) { return PcKey{scan, false}; }
// The flag is what keeps two keys with one scan code apart: plain(71) is keypad 7, grey(71) is
// Home.
constexpr PcKey grey(int scan) { return PcKey{scan, true}; }

// Row order matters to searches that stop at the first match. The further names stand at the end,
// so scan 29 without the prefix is found as "lctrl" before "ctrl", while looking up either name
// gives the same key. The columns are name, key, USB usage and browser code.
constexpr BoardKey kBoard[] = {
    {"esc", plain(1), 41, "Escape"},
    {"1", plain(2), 30, "Digit1"},
    {"2", plain(3), 31, "Digit2"},
    {"3", plain(4), 32, "Digit3"},
    {"4", plain(5), 33, "Digit4"},
    {"5", plain(6), 34, "Digit5"},
    {"6", plain(7), 35, "Digit6"},
    {"7", plain(8), 36, "Digit7"},
    {"8", plain(9), 37, "Digit8"},
    {"9", plain(10), 38, "Digit9"},
    {"0", plain(11), 39, "Digit0"},
    {"minus", plain(12), 45, "Minus"},
    {"equals", plain(13), 46, "Equal"},
    {"backspace", plain(14), 42, "Backspace"},
    {"tab", plain(15), 43, "Tab"},
    {"q", plain(16), 20, "KeyQ"},
    {"w", plain(17), 26, "KeyW"},
    {"e", plain(18), 8, "KeyE"},
    {"r", plain(19), 21, "KeyR"},
    {"t", plain(20), 23, "KeyT"},
    {"y", plain(21), 28, "KeyY"},
    {"u", plain(22), 24, "KeyU"},
    {"i", plain(23), 12, "KeyI"},
    {"o", plain(24), 18, "KeyO"},
    {"p", plain(25), 19, "KeyP"},
    {"lbracket", plain(26), 47, "BracketLeft"},
    {"rbracket", plain(27), 48, "BracketRight"},
    {"enter", plain(28), 40, "Enter"},
    {"lctrl", plain(29), 224, "ControlLeft"},
    {"a", plain(30), 4, "KeyA"},
    {"s", plain(31), 22, "KeyS"},
    {"d", plain(32), 7, "KeyD"},
    {"f", plain(33), 9, "KeyF"},
    {"g", plain(34), 10, "KeyG"},
    {"h", plain(35), 11, "KeyH"},
    {"j", plain(36), 13, "KeyJ"},
    {"k", plain(37), 14, "KeyK"},
    {"l", plain(38), 15, "KeyL"},
    {"semicolon", plain(39), 51, "Semicolon"},
    {"apostrophe", plain(40), 52, "Quote"},
    {"grave", plain(41), 53, "Backquote"},
    {"lshift", plain(42), 225, "ShiftLeft"},
    // The key beside Enter: backslash on US boards, # on ISO boards.
    {"backslash", plain(43), 49, "Backslash"},
    {"z", plain(44), 29, "KeyZ"},
    {"x", plain(45), 27, "KeyX"},
    {"c", plain(46), 6, "KeyC"},
    {"v", plain(47), 25, "KeyV"},
    {"b", plain(48), 5, "KeyB"},
    {"n", plain(49), 17, "KeyN"},
    {"m", plain(50), 16, "KeyM"},
    {"comma", plain(51), 54, "Comma"},
    {"period", plain(52), 55, "Period"},
    {"slash", plain(53), 56, "Slash"},
    {"rshift", plain(54), 229, "ShiftRight"},
    {"kpmultiply", plain(55), 85, "NumpadMultiply"},
    {"lalt", plain(56), 226, "AltLeft"},
    {"space", plain(57), 44, "Space"},
    {"capslock", plain(58), 57, "CapsLock"},
    {"f1", plain(59), 58, "F1"},
    {"f2", plain(60), 59, "F2"},
    {"f3", plain(61), 60, "F3"},
    {"f4", plain(62), 61, "F4"},
    {"f5", plain(63), 62, "F5"},
    {"f6", plain(64), 63, "F6"},
    {"f7", plain(65), 64, "F7"},
    {"f8", plain(66), 65, "F8"},
    {"f9", plain(67), 66, "F9"},
    {"f10", plain(68), 67, "F10"},
    {"numlock", plain(69), 83, "NumLock"},
    {"scrolllock", plain(70), 71, "ScrollLock"},
    {"kp7", plain(71), 95, "Numpad7"},
    {"kp8", plain(72), 96, "Numpad8"},
    {"kp9", plain(73), 97, "Numpad9"},
    {"kpminus", plain(74), 86, "NumpadSubtract"},
    {"kp4", plain(75), 92, "Numpad4"},
    {"kp5", plain(76), 93, "Numpad5"},
    {"kp6", plain(77), 94, "Numpad6"},
    {"kpplus", plain(78), 87, "NumpadAdd"},
    {"kp1", plain(79), 89, "Numpad1"},
    {"kp2", plain(80), 90, "Numpad2"},
    {"kp3", plain(81), 91, "Numpad3"},
    {"kp0", plain(82), 98, "Numpad0"},
    {"kpperiod", plain(83), 99, "NumpadDecimal"},
    {"less", plain(86), 100, "IntlBackslash"},
    {"f11", plain(87), 68, "F11"},
    {"f12", plain(88), 69, "F12"},
    {"", plain(0x70), 136, "KanaMode"},    // katakana/hiragana
    {"", plain(0x73), 135, "IntlRo"},      // ro
    {"", plain(0x79), 138, "Convert"},     // henkan
    {"", plain(0x7B), 139, "NonConvert"},  // muhenkan
    {"", plain(0x7D), 137, "IntlYen"},     // yen
    // Grey keys: the E0h prefix, then the code of the keypad or main-block key they copy.
    {"kpenter", grey(28), 88, "NumpadEnter"},
    {"rctrl", grey(29), 228, "ControlRight"},
    {"kpdivide", grey(53), 84, "NumpadDivide"},
    {"", grey(55), 70, "PrintScreen"},
    {"ralt", grey(56), 230, "AltRight"},
    {"home", grey(71), 74, "Home"},
    {"up", grey(72), 82, "ArrowUp"},
    {"pgup", grey(73), 75, "PageUp"},
    {"left", grey(75), 80, "ArrowLeft"},
    {"right", grey(77), 79, "ArrowRight"},
    {"end", grey(79), 77, "End"},
    {"down", grey(80), 81, "ArrowDown"},
    {"pgdn", grey(81), 78, "PageDown"},
    {"ins", grey(82), 73, "Insert"},
    {"del", grey(83), 76, "Delete"},
    {"", grey(91), 227, "MetaLeft"},
    {"", grey(92), 231, "MetaRight"},
    {"", grey(93), 101, "ContextMenu"},
    // Further names of keys above.
    {"ctrl", plain(29), 0, ""},
    {"alt", plain(56), 0, ""},
    {"", plain(43), 50, ""},  // the ISO boards' key beside Enter, as USB numbers it
    {"", grey(91), 0, "OSLeft"},
    {"", grey(92), 0, "OSRight"},
};

// One more than the largest usage the array can hold. The highest usage in the table is 231, so
// every row with a usage fits; a row at 256 or above would be skipped by the builder below.
constexpr int kUsbLimit = 256;

// Indexed by USB usage, so a lookup costs one array read instead of a walk through the rows.
constexpr std::array<PcKey, kUsbLimit> kByUsb = [] {
  // Value-initialising fills the gaps too: usage 72, which no row has, keeps a default PcKey.
  std::array<PcKey, kUsbLimit> a{};
  // Rows with usage 0 are skipped, so the further names do not write to entry 0. Usages 49 and 50
  // both lead to scan 43. If two rows shared a usage, the later one would win.
  for (const BoardKey& k : kBoard)
    if (k.usb > 0 && k.usb < kUsbLimit) a[static_cast<std::size_t>(k.usb)] = k.key;
  return a;
}();

}  // namespace

// The span points at static storage, so it stays valid for the whole run and copies nothing.
std::span<const BoardKey> boardKeys() { return kBoard; }

PcKey pcKeyOfUsb(int usage) {
  // The range is tested before the cast, because a negative usage would turn into a huge index.
  if (usage <= 0 || usage >= kUsbLimit) return {};
  // For example, usage 225 gives plain scan 42, the left Shift key.
  return kByUsb[static_cast<std::size_t>(usage)];
}

PcKey pcKeyOfCode(std::string_view code) {
  // Some rows have no browser code, and an empty argument would match the first of those instead
  // of finding no key.
  if (code.empty()) return {};
  // The comparison is exact, including upper and lower case. "MetaLeft" and "OSLeft" stand in
  // different rows but both give grey scan 91.
  for (const BoardKey& k : kBoard)
    if (k.code == code) return k.key;
  return {};
}

}  // namespace tamrik
