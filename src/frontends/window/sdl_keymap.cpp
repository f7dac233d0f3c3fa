// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/window/sdl_keymap.h"
#include "frontends/window/sdl_library.h"

#include <SDL.h>

#include "pc/cp437.h"
#include "frontends/key_recorder.h"

namespace tamrik::sdl {

namespace {

constexpr PcKey plain(int scan) { return PcKey{scan, false}; }
constexpr PcKey grey(int scan) { return PcKey{scan, true}; }

bool inRange(int sdlScancode) { return sdlScancode >= 0 && sdlScancode < SDL_NUM_SCANCODES; }

}  // namespace

PcKey pcKeyOf(int sdlScancode) {
  switch (static_cast<SDL_Scancode>(sdlScancode)) {
    case SDL_SCANCODE_ESCAPE: return plain(1);
    case SDL_SCANCODE_1: return plain(2);
    case SDL_SCANCODE_2: return plain(3);
    case SDL_SCANCODE_3: return plain(4);
    case SDL_SCANCODE_4: return plain(5);
    case SDL_SCANCODE_5: return plain(6);
    case SDL_SCANCODE_6: return plain(7);
    case SDL_SCANCODE_7: return plain(8);
    case SDL_SCANCODE_8: return plain(9);
    case SDL_SCANCODE_9: return plain(10);
    case SDL_SCANCODE_0: return plain(11);
    case SDL_SCANCODE_MINUS: return plain(12);
    case SDL_SCANCODE_EQUALS: return plain(13);
    case SDL_SCANCODE_BACKSPACE: return plain(14);
    case SDL_SCANCODE_TAB: return plain(15);
    case SDL_SCANCODE_Q: return plain(16);
    case SDL_SCANCODE_W: return plain(17);
    case SDL_SCANCODE_E: return plain(18);
    case SDL_SCANCODE_R: return plain(19);
    case SDL_SCANCODE_T: return plain(20);
    case SDL_SCANCODE_Y: return plain(21);
    case SDL_SCANCODE_U: return plain(22);
    case SDL_SCANCODE_I: return plain(23);
    case SDL_SCANCODE_O: return plain(24);
    case SDL_SCANCODE_P: return plain(25);
    case SDL_SCANCODE_LEFTBRACKET: return plain(26);
    case SDL_SCANCODE_RIGHTBRACKET: return plain(27);
    case SDL_SCANCODE_RETURN: return plain(28);
    case SDL_SCANCODE_LCTRL: return plain(29);
    case SDL_SCANCODE_A: return plain(30);
    case SDL_SCANCODE_S: return plain(31);
    case SDL_SCANCODE_D: return plain(32);
    case SDL_SCANCODE_F: return plain(33);
    case SDL_SCANCODE_G: return plain(34);
    case SDL_SCANCODE_H: return plain(35);
    case SDL_SCANCODE_J: return plain(36);
    case SDL_SCANCODE_K: return plain(37);
    case SDL_SCANCODE_L: return plain(38);
    case SDL_SCANCODE_SEMICOLON: return plain(39);
    case SDL_SCANCODE_APOSTROPHE: return plain(40);
    case SDL_SCANCODE_GRAVE: return plain(41);
    case SDL_SCANCODE_LSHIFT: return plain(42);
    // The key beside Enter: backslash on US boards, # on ISO boards.
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return plain(43);
    case SDL_SCANCODE_Z: return plain(44);
    case SDL_SCANCODE_X: return plain(45);
    case SDL_SCANCODE_C: return plain(46);
    case SDL_SCANCODE_V: return plain(47);
    case SDL_SCANCODE_B: return plain(48);
    case SDL_SCANCODE_N: return plain(49);
    case SDL_SCANCODE_M: return plain(50);
    case SDL_SCANCODE_COMMA: return plain(51);
    case SDL_SCANCODE_PERIOD: return plain(52);
    case SDL_SCANCODE_SLASH: return plain(53);
    case SDL_SCANCODE_RSHIFT: return plain(54);
    case SDL_SCANCODE_KP_MULTIPLY: return plain(55);
    case SDL_SCANCODE_LALT: return plain(56);
    case SDL_SCANCODE_SPACE: return plain(57);
    case SDL_SCANCODE_CAPSLOCK: return plain(58);
    case SDL_SCANCODE_F1: return plain(59);
    case SDL_SCANCODE_F2: return plain(60);
    case SDL_SCANCODE_F3: return plain(61);
    case SDL_SCANCODE_F4: return plain(62);
    case SDL_SCANCODE_F5: return plain(63);
    case SDL_SCANCODE_F6: return plain(64);
    case SDL_SCANCODE_F7: return plain(65);
    case SDL_SCANCODE_F8: return plain(66);
    case SDL_SCANCODE_F9: return plain(67);
    case SDL_SCANCODE_F10: return plain(68);
    case SDL_SCANCODE_NUMLOCKCLEAR: return plain(69);
    case SDL_SCANCODE_SCROLLLOCK: return plain(70);
    case SDL_SCANCODE_KP_7: return plain(71);
    case SDL_SCANCODE_KP_8: return plain(72);
    case SDL_SCANCODE_KP_9: return plain(73);
    case SDL_SCANCODE_KP_MINUS: return plain(74);
    case SDL_SCANCODE_KP_4: return plain(75);
    case SDL_SCANCODE_KP_5: return plain(76);
    case SDL_SCANCODE_KP_6: return plain(77);
    case SDL_SCANCODE_KP_PLUS: return plain(78);
    case SDL_SCANCODE_KP_1: return plain(79);
    case SDL_SCANCODE_KP_2: return plain(80);
    case SDL_SCANCODE_KP_3: return plain(81);
    case SDL_SCANCODE_KP_0: return plain(82);
    case SDL_SCANCODE_KP_PERIOD: return plain(83);
    case SDL_SCANCODE_NONUSBACKSLASH: return plain(86);
    case SDL_SCANCODE_F11: return plain(87);
    case SDL_SCANCODE_F12: return plain(88);
    case SDL_SCANCODE_INTERNATIONAL2: return plain(0x70);  // katakana/hiragana
    case SDL_SCANCODE_INTERNATIONAL1: return plain(0x73);  // ro
    case SDL_SCANCODE_INTERNATIONAL4: return plain(0x79);  // henkan
    case SDL_SCANCODE_INTERNATIONAL5: return plain(0x7B);  // muhenkan
    case SDL_SCANCODE_INTERNATIONAL3: return plain(0x7D);  // yen

    // Grey keys: the E0h prefix, then the code of the keypad or main-block key
    // they copy.
    case SDL_SCANCODE_KP_ENTER: return grey(28);
    case SDL_SCANCODE_RCTRL: return grey(29);
    case SDL_SCANCODE_KP_DIVIDE: return grey(53);
    case SDL_SCANCODE_PRINTSCREEN: return grey(55);
    case SDL_SCANCODE_RALT: return grey(56);
    case SDL_SCANCODE_HOME: return grey(71);
    case SDL_SCANCODE_UP: return grey(72);
    case SDL_SCANCODE_PAGEUP: return grey(73);
    case SDL_SCANCODE_LEFT: return grey(75);
    case SDL_SCANCODE_RIGHT: return grey(77);
    case SDL_SCANCODE_END: return grey(79);
    case SDL_SCANCODE_DOWN: return grey(80);
    case SDL_SCANCODE_PAGEDOWN: return grey(81);
    case SDL_SCANCODE_INSERT: return grey(82);
    case SDL_SCANCODE_DELETE: return grey(83);
    case SDL_SCANCODE_LGUI: return grey(91);
    case SDL_SCANCODE_RGUI: return grey(92);
    case SDL_SCANCODE_APPLICATION: return grey(93);
    default: return {};
  }
}

int sdlScancodeNamed(std::string_view name) {
  const std::string n(name);
  return static_cast<int>(sdl::api().GetScancodeFromName(n.c_str()));
}

std::string typedOnKeyDown(int sdlScancode, bool numLock) {
  return tamrik::typedOnKeyDown(pcKeyOf(sdlScancode), numLock);
}

bool numberRowTypesDigit(int sdlScancode, int layoutKeycode, bool modifierHeld) {
  if (modifierHeld || sdlScancode < SDL_SCANCODE_1 || sdlScancode > SDL_SCANCODE_0) return false;
  return !(layoutKeycode >= SDLK_0 && layoutKeycode <= SDLK_9);
}

int padButtonScan(int sdlButton) {
  switch (static_cast<SDL_GameControllerButton>(sdlButton)) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return scan::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return scan::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return scan::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return scan::kRight;
    case SDL_CONTROLLER_BUTTON_A: return scan::kSpace;
    case SDL_CONTROLLER_BUTTON_X: return scan::kHome;  // keypad 7: safe jump to the left
    case SDL_CONTROLLER_BUTTON_B: return scan::kPgUp;  // keypad 9: safe jump to the right
    case SDL_CONTROLLER_BUTTON_START: return scan::kEsc;
    case SDL_CONTROLLER_BUTTON_BACK: return scan::kP;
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

void PendingInput::setBindings(const KeyBindings& bindings) {
  keyScans_.assign(SDL_NUM_SCANCODES, {});
  shared_.reset();
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const PcKey key = pcKeyOf(sc);
    if (key.scan == 0) continue;
    auto& scans = keyScans_[static_cast<std::size_t>(sc)];
    scans = bindings.scansOfKey(PhysicalKey{key.scan, key.extended});
    for (int s : scans)
      if (s != key.scan && s > 0 && s < 128) shared_.set(static_cast<std::size_t>(s));
  }
  buttonScans_.assign(SDL_CONTROLLER_BUTTON_MAX, {});
  for (std::string_view name : padButtonNames()) {
    const SDL_GameControllerButton b = sdl::api().GameControllerGetButtonFromString(std::string(name).c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID || b >= SDL_CONTROLLER_BUTTON_MAX) continue;
    buttonScans_[static_cast<std::size_t>(b)] = bindings.scansOfButton(name, padButtonScan(b));
  }
  keyHolders_.clear();
}

const std::vector<int>& PendingInput::scansOf(int sdlScancode) const {
  return keyScans_[static_cast<std::size_t>(sdlScancode)];
}

PortKey PendingInput::keyDown(int sdlScancode, bool numLock, bool altHeld, bool repeat, bool digitWanted) {
  digitForText_ = 0;
  if (!inRange(sdlScancode)) return PortKey::None;
  const auto sc = static_cast<SDL_Scancode>(sdlScancode);
  bool& portHeld = portHeld_[static_cast<std::size_t>(sdlScancode)];
  const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
  const bool portKey = sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12 || (enter && altHeld);
  // A key that went down for the port keeps repeating for the port, even once
  // Alt is let go.
  if (repeat && portHeld) return PortKey::None;
  if (portKey) {
    portHeld = true;
    if (repeat) return PortKey::None;
    return sc == SDL_SCANCODE_F12 ? PortKey::Screenshot : PortKey::ToggleFullScreen;
  }
  portHeld = false;
  const PcKey key = pcKeyOf(sdlScancode);
  if (key.scan == 0) return PortKey::None;
  if (key.extended) push(Kind::Up, scan::kExtendedPrefix);
  // The key holds the codes of its actions; the first of them carries what the
  // key types, and a key that holds no code (or none not already held by
  // another of its keys) still types it.
  std::string typed = typedOnKeyDown(sdlScancode, numLock);
  bool typedSent = false;
  for (int s : scansOf(sdlScancode)) {
    if (shared_.test(static_cast<std::size_t>(s))) {
      auto& holders = keyHolders_[s];
      const bool held = !holders.empty();
      holders.insert(sdlScancode);
      if (held) continue;
    }
    push(Kind::Down, s, typedSent ? std::string() : typed);
    typedSent = true;
  }
  if (!typedSent && !typed.empty()) push(Kind::Down, 0, std::move(typed));
  // The number row 1..9, 0 has the scan codes 2..11.
  if (digitWanted && !key.extended && key.scan >= 2 && key.scan <= 11)
    digitForText_ = key.scan == 11 ? '0' : static_cast<char>('0' + key.scan - 1);
  return PortKey::None;
}

void PendingInput::keyUp(int sdlScancode) {
  digitForText_ = 0;
  if (!inRange(sdlScancode)) return;
  if (portHeld_[static_cast<std::size_t>(sdlScancode)]) {
    portHeld_[static_cast<std::size_t>(sdlScancode)] = false;
    return;
  }
  const PcKey key = pcKeyOf(sdlScancode);
  if (key.scan == 0) return;
  if (key.extended) push(Kind::Up, scan::kExtendedPrefix);
  for (int s : scansOf(sdlScancode)) {
    if (shared_.test(static_cast<std::size_t>(s))) {
      auto& holders = keyHolders_[s];
      holders.erase(sdlScancode);
      if (!holders.empty()) continue;
    }
    push(Kind::Up, s);
  }
}

void PendingInput::text(std::string_view utf8) {
  std::string typed = utf8ToCp437(utf8);
  // The text of a number-row key on a layout without digits there: the digit.
  if (digitForText_ != 0 && typed.size() == 1 && (typed[0] < '0' || typed[0] > '9'))
    typed = std::string(1, digitForText_);
  digitForText_ = 0;
  if (!typed.empty()) push(Kind::Text, 0, std::move(typed));
}

void PendingInput::focusLost() {
  digitForText_ = 0;
  push(Kind::ReleaseAll, 0);
  // Releases may go astray while the window has no keyboard.
  portHeld_.fill(false);
  keyHolders_.clear();
}

int PendingInput::padHolders(int scan) const {
  int n = 0;
  for (const auto& [pad, controls] : padHeld_)
    for (const auto& [source, held] : controls) n += held == scan;
  return n;
}

void PendingInput::padControl(int pad, int source, int scan, bool down) {
  if (scan <= 0 || scan > 127) return;
  auto& controls = padHeld_[pad];
  const auto it = controls.find(source);
  if (down) {
    if (it != controls.end()) return;  // still held
    const bool first = padHolders(scan) == 0;
    controls[source] = scan;
    if (first) push(Kind::Down, scan, padTyped(scan));
  } else {
    if (it == controls.end()) return;
    controls.erase(it);
    if (padHolders(scan) == 0) push(Kind::Up, scan);
  }
}

void PendingInput::padButton(int pad, int sdlButton, bool down) {
  if (sdlButton < 0 || static_cast<std::size_t>(sdlButton) >= buttonScans_.size()) return;
  // Each code the button holds is a control of its own; a button holds no
  // more codes than there are actions.
  constexpr int kCodesPerButton = 16;
  const auto& scans = buttonScans_[static_cast<std::size_t>(sdlButton)];
  for (std::size_t i = 0; i < scans.size() && i < kCodesPerButton; ++i)
    padControl(pad, sdlButton * kCodesPerButton + static_cast<int>(i), scans[i], down);
}

void PendingInput::padRemoved(int pad) {
  const auto it = padHeld_.find(pad);
  if (it == padHeld_.end()) return;
  const std::map<int, int> controls = it->second;
  for (const auto& [source, scan] : controls) padControl(pad, source, scan, false);
  padHeld_.erase(pad);
}

void PendingInput::swallowTyping() { events_.swallowTyping(); }

bool PendingInput::applyTo(Keyboard& keyboard, std::uint64_t tick, KeyRecorder* recorder) {
  return events_.applyTo(keyboard, tick, recorder);
}

}  // namespace tamrik::sdl
