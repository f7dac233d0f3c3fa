// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/page/web_input.h"

#include <array>
#include <utility>

#include "pc/cp437.h"
#include "frontends/key_recorder.h"

namespace tamrik::web {

namespace {

struct CodeKey {
  std::string_view code;
  PcKey key;
};

constexpr PcKey plain(int scan) { return PcKey{scan, false}; }
constexpr PcKey grey(int scan) { return PcKey{scan, true}; }

// The board by KeyboardEvent.code, as the window's table has it by SDL scancode.
constexpr std::array kCodes = {
    CodeKey{"Escape", plain(1)},        CodeKey{"Digit1", plain(2)},        CodeKey{"Digit2", plain(3)},
    CodeKey{"Digit3", plain(4)},        CodeKey{"Digit4", plain(5)},        CodeKey{"Digit5", plain(6)},
    CodeKey{"Digit6", plain(7)},        CodeKey{"Digit7", plain(8)},        CodeKey{"Digit8", plain(9)},
    CodeKey{"Digit9", plain(10)},       CodeKey{"Digit0", plain(11)},       CodeKey{"Minus", plain(12)},
    CodeKey{"Equal", plain(13)},        CodeKey{"Backspace", plain(14)},    CodeKey{"Tab", plain(15)},
    CodeKey{"KeyQ", plain(16)},         CodeKey{"KeyW", plain(17)},         CodeKey{"KeyE", plain(18)},
    CodeKey{"KeyR", plain(19)},         CodeKey{"KeyT", plain(20)},         CodeKey{"KeyY", plain(21)},
    CodeKey{"KeyU", plain(22)},         CodeKey{"KeyI", plain(23)},         CodeKey{"KeyO", plain(24)},
    CodeKey{"KeyP", plain(25)},         CodeKey{"BracketLeft", plain(26)},  CodeKey{"BracketRight", plain(27)},
    CodeKey{"Enter", plain(28)},        CodeKey{"ControlLeft", plain(29)},  CodeKey{"KeyA", plain(30)},
    CodeKey{"KeyS", plain(31)},         CodeKey{"KeyD", plain(32)},         CodeKey{"KeyF", plain(33)},
    CodeKey{"KeyG", plain(34)},         CodeKey{"KeyH", plain(35)},         CodeKey{"KeyJ", plain(36)},
    CodeKey{"KeyK", plain(37)},         CodeKey{"KeyL", plain(38)},         CodeKey{"Semicolon", plain(39)},
    CodeKey{"Quote", plain(40)},        CodeKey{"Backquote", plain(41)},    CodeKey{"ShiftLeft", plain(42)},
    // The key beside Enter: backslash on US boards, # on ISO boards.
    CodeKey{"Backslash", plain(43)},    CodeKey{"KeyZ", plain(44)},         CodeKey{"KeyX", plain(45)},
    CodeKey{"KeyC", plain(46)},         CodeKey{"KeyV", plain(47)},         CodeKey{"KeyB", plain(48)},
    CodeKey{"KeyN", plain(49)},         CodeKey{"KeyM", plain(50)},         CodeKey{"Comma", plain(51)},
    CodeKey{"Period", plain(52)},       CodeKey{"Slash", plain(53)},        CodeKey{"ShiftRight", plain(54)},
    CodeKey{"NumpadMultiply", plain(55)}, CodeKey{"AltLeft", plain(56)},    CodeKey{"Space", plain(57)},
    CodeKey{"CapsLock", plain(58)},     CodeKey{"F1", plain(59)},           CodeKey{"F2", plain(60)},
    CodeKey{"F3", plain(61)},           CodeKey{"F4", plain(62)},           CodeKey{"F5", plain(63)},
    CodeKey{"F6", plain(64)},           CodeKey{"F7", plain(65)},           CodeKey{"F8", plain(66)},
    CodeKey{"F9", plain(67)},           CodeKey{"F10", plain(68)},          CodeKey{"NumLock", plain(69)},
    CodeKey{"ScrollLock", plain(70)},   CodeKey{"Numpad7", plain(71)},      CodeKey{"Numpad8", plain(72)},
    CodeKey{"Numpad9", plain(73)},      CodeKey{"NumpadSubtract", plain(74)}, CodeKey{"Numpad4", plain(75)},
    CodeKey{"Numpad5", plain(76)},      CodeKey{"Numpad6", plain(77)},      CodeKey{"NumpadAdd", plain(78)},
    CodeKey{"Numpad1", plain(79)},      CodeKey{"Numpad2", plain(80)},      CodeKey{"Numpad3", plain(81)},
    CodeKey{"Numpad0", plain(82)},      CodeKey{"NumpadDecimal", plain(83)}, CodeKey{"IntlBackslash", plain(86)},
    CodeKey{"F11", plain(87)},          CodeKey{"F12", plain(88)},          CodeKey{"KanaMode", plain(0x70)},
    CodeKey{"IntlRo", plain(0x73)},     CodeKey{"Convert", plain(0x79)},    CodeKey{"NonConvert", plain(0x7B)},
    CodeKey{"IntlYen", plain(0x7D)},
    // Grey keys: the E0h prefix, then the code of the keypad or main-block key they copy.
    CodeKey{"NumpadEnter", grey(28)},   CodeKey{"ControlRight", grey(29)},  CodeKey{"NumpadDivide", grey(53)},
    CodeKey{"PrintScreen", grey(55)},   CodeKey{"AltRight", grey(56)},      CodeKey{"Home", grey(71)},
    CodeKey{"ArrowUp", grey(72)},       CodeKey{"PageUp", grey(73)},        CodeKey{"ArrowLeft", grey(75)},
    CodeKey{"ArrowRight", grey(77)},    CodeKey{"End", grey(79)},           CodeKey{"ArrowDown", grey(80)},
    CodeKey{"PageDown", grey(81)},      CodeKey{"Insert", grey(82)},        CodeKey{"Delete", grey(83)},
    CodeKey{"MetaLeft", grey(91)},      CodeKey{"OSLeft", grey(91)},        CodeKey{"MetaRight", grey(92)},
    CodeKey{"OSRight", grey(92)},       CodeKey{"ContextMenu", grey(93)},
};

// The one character that KeyboardEvent.key holds, or "" for a key name
// ("Enter", "Dead", "Shift") or nothing.
std::string_view oneCharacter(std::string_view key) {
  std::string_view rest = key;
  if (key.empty() || !decodeUtf8(rest) || !rest.empty()) return {};
  return key;
}

bool isNumberRow(std::string_view code) {
  return code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9';
}

// The stick's directions, as sources of the controller's keys beside its buttons.
constexpr int kStickLeft = 1000, kStickRight = 1001, kStickUp = 1002, kStickDown = 1003;

}  // namespace

PcKey pcKeyOf(std::string_view code) {
  for (const CodeKey& k : kCodes)
    if (k.code == code) return k.key;
  return {};
}

std::string typedOnKeyDown(std::string_view code, bool numLock) {
  return tamrik::typedOnKeyDown(pcKeyOf(code), numLock);
}

int padButtonScan(int button) {
  switch (button) {
    case 12: return scan::kUp;
    case 13: return scan::kDown;
    case 14: return scan::kLeft;
    case 15: return scan::kRight;
    case 0: return scan::kSpace;
    case 2: return scan::kHome;  // keypad 7: safe jump to the left
    case 1: return scan::kPgUp;  // keypad 9: safe jump to the right
    case 9: return scan::kEsc;
    case 8: return scan::kP;
    default: return 0;
  }
}

std::string padTyped(int scan) {
  switch (scan) {
    case scan::kSpace: return " ";
    case scan::kEsc: return "\x1b";
    case scan::kP: return "p";
    case 0: return {};
    default: return extendedKey(scan);
  }
}

void PendingInput::push(Kind kind, int scan, std::string typed) { events_.push(kind, scan, std::move(typed)); }

PortKey PendingInput::keyDown(std::string_view code, std::string_view key, Modifiers mods, bool repeat) {
  const auto held = portHeld_.find(code);
  const bool wasPortKey = held != portHeld_.end() && held->second;
  const bool enter = code == "Enter" || code == "NumpadEnter";
  const bool portKey = code == "F11" || code == "F12" || (enter && mods.alt);
  // A key that went down for the page keeps repeating for the page, even once
  // Alt is let go.
  if (repeat && wasPortKey) return PortKey::None;
  if (portKey) {
    portHeld_[std::string(code)] = true;
    if (repeat) return PortKey::None;
    return code == "F12" ? PortKey::Screenshot : PortKey::ToggleFullScreen;
  }
  if (held != portHeld_.end()) held->second = false;
  const PcKey pc = pcKeyOf(code);
  if (pc.scan == 0) return PortKey::None;
  if (pc.extended) push(Kind::Up, scan::kExtendedPrefix);
  push(Kind::Down, pc.scan, typedOnKeyDown(code, mods.numLock));
  // The character the layout types, as the window takes it from its text
  // events: none with Ctrl or the system key held (they are shortcuts), except
  // where AltGr types it.
  if ((mods.ctrl || mods.meta) && !mods.altGraph) return PortKey::None;
  std::string typed = utf8ToCp437(oneCharacter(key));
  // The number row 1..9, 0 has the scan codes 2..11.
  const bool digitWanted = isNumberRow(code) && !mods.any();
  if (digitWanted && typed.size() == 1 && (typed[0] < '0' || typed[0] > '9')) typed = std::string(1, code[5]);
  if (!typed.empty()) push(Kind::Text, 0, std::move(typed));
  return PortKey::None;
}

void PendingInput::keyUp(std::string_view code) {
  if (const auto held = portHeld_.find(code); held != portHeld_.end() && held->second) {
    held->second = false;
    return;
  }
  const PcKey pc = pcKeyOf(code);
  if (pc.scan == 0) return;
  if (pc.extended) push(Kind::Up, scan::kExtendedPrefix);
  push(Kind::Up, pc.scan);
}

void PendingInput::focusLost() {
  push(Kind::ReleaseAll, 0);
  // Releases may go astray while the page has no keyboard.
  portHeld_.clear();
  // The touch pad and the controllers are read again from scratch when the page is back.
  padHeld_.clear();
}

int PendingInput::padHolders(int scan) const {
  int n = 0;
  for (const auto& [pad, controls] : padHeld_)
    for (const auto& [source, held] : controls) n += held == scan;
  return n;
}

void PendingInput::padControl(int pad, int source, int scan, std::string_view typed, bool down) {
  if (scan <= 0 || scan > 127) return;
  auto& controls = padHeld_[pad];
  const auto it = controls.find(source);
  if (down) {
    if (it != controls.end()) return;  // still held
    const bool first = padHolders(scan) == 0;
    controls[source] = scan;
    if (first) push(Kind::Down, scan, std::string(typed));
  } else {
    if (it == controls.end()) return;
    controls.erase(it);
    if (padHolders(scan) == 0) push(Kind::Up, scan);
  }
}

void PendingInput::padButton(int pad, int button, bool down) {
  const int scan = padButtonScan(button);
  padControl(pad, button, scan, padTyped(scan), down);
}

void PendingInput::padStick(int pad, double x, double y) {
  auto lean = [&](double v, int negative, int positive, int negScan, int posScan) {
    if (v <= -kStickPress) padControl(pad, negative, negScan, padTyped(negScan), true);
    if (v > -kStickRelease) padControl(pad, negative, negScan, {}, false);
    if (v >= kStickPress) padControl(pad, positive, posScan, padTyped(posScan), true);
    if (v < kStickRelease) padControl(pad, positive, posScan, {}, false);
  };
  lean(x, kStickLeft, kStickRight, scan::kLeft, scan::kRight);
  lean(y, kStickUp, kStickDown, scan::kUp, scan::kDown);
}

void PendingInput::padRemoved(int pad) {
  const auto it = padHeld_.find(pad);
  if (it == padHeld_.end()) return;
  const std::map<int, int> controls = it->second;
  for (const auto& [source, scan] : controls) padControl(pad, source, scan, {}, false);
  padHeld_.erase(pad);
}

void PendingInput::swallowTyping() { events_.swallowTyping(); }

bool PendingInput::applyTo(Keyboard& keyboard, std::uint64_t tick, KeyRecorder* recorder) {
  return events_.applyTo(keyboard, tick, recorder);
}

}  // namespace tamrik::web
