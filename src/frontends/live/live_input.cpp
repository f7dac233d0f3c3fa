// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/live/live_input.h"

#include <utility>

#include "frontends/key_recorder.h"
#include "pc/board.h"
#include "pc/cp437.h"

namespace tamrik {

namespace {

constexpr int kDpUp = 11, kDpDown = 12, kDpLeft = 13, kDpRight = 14;

// Each code a button holds is a control of its own; a button holds no more
// codes than there are actions.
constexpr int kCodesPerButton = 16;
// The stick's directions, as sources of the pad's keys beside its buttons.
constexpr int kStickLeft = 1000, kStickRight = 1001, kStickUp = 1002, kStickDown = 1003;

constexpr PcKey kF1{scan::kF1, false}, kF11{scan::kF11, false}, kF12{scan::kF12, false};

bool same(PcKey a, PcKey b) { return a.scan == b.scan && a.extended == b.extended; }

}  // namespace

int padButtonScan(int button) {
  switch (button) {
    case kDpUp: return scan::kUp;
    case kDpDown: return scan::kDown;
    case kDpLeft: return scan::kLeft;
    case kDpRight: return scan::kRight;
    case kPadA: return scan::kSpace;
    case kPadX: return scan::kHome;  // keypad 7: safe jump to the left
    case kPadB: return scan::kPgUp;  // keypad 9: safe jump to the right
    case kPadStart: return scan::kEsc;
    case kPadBack: return scan::kP;
    default: return 0;
  }
}

int standardPadButton(int index) {
  // a b x y, the shoulders, the triggers, back start, the sticks, the d-pad, the guide.
  constexpr int kPlaces[] = {0, 1, 2, 3, 9, 10, -1, -1, 4, 6, 7, 8, 11, 12, 13, 14, 5};
  if (index < 0 || index >= static_cast<int>(std::size(kPlaces))) return -1;
  return kPlaces[index];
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

PadMenuKey padMenuKey(PadScreen screen, int button) {
  // The number row's 1 to 4 are scan codes 2 to 5; J and N 36 and 49.
  switch (screen) {
    case PadScreen::Menu:
      if (button == kPadA) return {2, "1"};  // a new game
      if (button == kPadB) return {3, "2"};  // load a game
      if (button == kPadX) return {4, "3"};  // help
      if (button == kPadY) return {5, "4"};  // the end
      return {};
    case PadScreen::Question:
      if (button == kPadA) return {36, "j"};
      if (button == kPadB) return {49, "n"};
      return {};
    case PadScreen::Slots:
      if (button == kPadA) return {2, "1"};
      if (button == kPadB) return {3, "2"};
      if (button == kPadX) return {4, "3"};
      return {};
    case PadScreen::Other: return {};
  }
  return {};
}

void LiveInput::setBindings(const KeyBindings& bindings) {
  bindings_ = bindings;
  ++bindingsRevision_;
  for (auto& scans : keyScans_) scans.clear();
  shared_.reset();
  for (const BoardKey& k : boardKeys()) {
    auto& scans = keyScans_[indexOf(k.key)];
    scans = bindings.scansOfKey(PhysicalKey{k.key.scan, k.key.extended});
    for (int s : scans)
      if (s != k.key.scan && s > 0 && s < 128) shared_.set(static_cast<std::size_t>(s));
  }
  const auto names = padButtonNames();
  buttonScans_.assign(names.size(), {});
  for (std::size_t b = 0; b < names.size(); ++b)
    buttonScans_[b] = bindings.scansOfButton(names[b], padButtonScan(static_cast<int>(b)));
  keyHolders_.clear();
}

void LiveInput::pause(bool withKeyCard) {
  paused_ = true;
  keyCard_ = withKeyCard;
}

void LiveInput::resume() {
  paused_ = false;
  keyCard_ = false;
}

bool LiveInput::resumedBy() {
  if (!paused_) return false;
  resume();
  return true;
}

PortKey LiveInput::keyDown(PcKey key, bool numLock, bool altHeld, bool repeat, bool digitWanted) {
  digitForText_ = 0;
  textSwallowed_ = false;
  if (key.scan <= 0 || key.scan > 127) return PortKey::None;
  bool& portHeld = portHeld_[indexOf(key)];
  const bool enter = key.scan == scan::kEnter;
  const bool portKey = same(key, kF1) || same(key, kF11) || same(key, kF12) || (enter && altHeld);
  // A key that went down for the port keeps repeating for the port, even once
  // Alt is let go.
  if (repeat && portHeld) {
    textSwallowed_ = true;
    return PortKey::None;
  }
  if (portKey) {
    portHeld = true;
    textSwallowed_ = true;
    if (repeat) return PortKey::None;
    if (same(key, kF12)) return PortKey::Screenshot;
    if (same(key, kF1)) {
      if (keyCard_) resume();
      else pause(true);
      return PortKey::KeyCard;
    }
    return PortKey::ToggleFullScreen;
  }
  if (!repeat && resumedBy()) {
    portHeld = true;
    textSwallowed_ = true;
    return PortKey::Resume;
  }
  portHeld = false;
  if (key.extended) push(Kind::Up, scan::kExtendedPrefix);
  // The key holds the codes of its actions; the first of them carries what the
  // key types, and a key that holds no code (or none not already held by
  // another of its keys) still types it.
  std::string typed = typedOnKeyDown(key, numLock);
  bool typedSent = false;
  const std::size_t me = indexOf(key);
  for (int s : keyScans_[me]) {
    if (shared_.test(static_cast<std::size_t>(s))) {
      auto& holders = keyHolders_[s];
      const bool held = !holders.empty();
      holders.insert(me);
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

void LiveInput::keyUp(PcKey key) {
  digitForText_ = 0;
  textSwallowed_ = false;
  if (key.scan <= 0 || key.scan > 127) return;
  if (portHeld_[indexOf(key)]) {
    portHeld_[indexOf(key)] = false;
    return;
  }
  if (key.extended) push(Kind::Up, scan::kExtendedPrefix);
  const std::size_t me = indexOf(key);
  for (int s : keyScans_[me]) {
    if (shared_.test(static_cast<std::size_t>(s))) {
      auto& holders = keyHolders_[s];
      holders.erase(me);
      if (!holders.empty()) continue;
    }
    push(Kind::Up, s);
  }
}

void LiveInput::text(std::string_view utf8) {
  if (std::exchange(textSwallowed_, false)) return;
  std::string typed = utf8ToCp437(utf8);
  // The text of a number-row key on a layout without digits there: the digit.
  if (digitForText_ != 0 && typed.size() == 1 && (typed[0] < '0' || typed[0] > '9'))
    typed = std::string(1, digitForText_);
  digitForText_ = 0;
  if (!typed.empty()) push(Kind::Text, 0, std::move(typed));
}

void LiveInput::focusLost() {
  digitForText_ = 0;
  textSwallowed_ = false;
  push(Kind::ReleaseAll, 0);
  // Releases may go astray while the back-end has no keyboard; the touch pad
  // and the controllers are read again from scratch when it is back.
  portHeld_.fill(false);
  keyHolders_.clear();
  padHeld_.clear();
  focusLost_ = true;
}

bool LiveInput::takeFocusLoss() { return std::exchange(focusLost_, false); }

int LiveInput::padHolders(int scan) const {
  int n = 0;
  for (const auto& [pad, controls] : padHeld_)
    for (const auto& [source, held] : controls) n += held == scan;
  return n;
}

void LiveInput::release(int pad, int source) {
  auto& controls = padHeld_[pad];
  const auto it = controls.find(source);
  if (it == controls.end()) return;
  const int scan = it->second;
  controls.erase(it);
  if (padHolders(scan) == 0) push(Kind::Up, scan);
}

void LiveInput::padControl(int pad, int source, int scan, std::string_view typed, bool down) {
  if (scan <= 0 || scan > 127) return;
  if (!down) {
    release(pad, source);
    return;
  }
  if (resumedBy()) return;
  // Still held: the release of the last press never came. It is let go now,
  // so that this press reaches the game as one.
  release(pad, source);
  const bool first = padHolders(scan) == 0;
  padHeld_[pad][source] = scan;
  if (first) push(Kind::Down, scan, std::string(typed));
}

void LiveInput::padButton(int pad, int button, bool down) {
  if (button < 0 || static_cast<std::size_t>(button) >= buttonScans_.size()) return;
  const int first = button * kCodesPerButton;
  if (!down) {
    for (int i = 0; i < kCodesPerButton; ++i) release(pad, first + i);
    return;
  }
  if (const PadMenuKey menu = padMenuKey(padScreen_, button); menu.scan != 0) {
    padControl(pad, first, menu.scan, menu.typed, true);
    return;
  }
  const auto& scans = buttonScans_[static_cast<std::size_t>(button)];
  for (std::size_t i = 0; i < scans.size() && i < kCodesPerButton; ++i)
    padControl(pad, first + static_cast<int>(i), scans[i], padTyped(scans[i]), true);
}

void LiveInput::padStick(int pad, double x, double y) {
  if (paused_) return;
  auto lean = [&](double v, int negative, int positive, int negScan, int posScan) {
    auto held = [&](int source) { return padHeld_[pad].count(source) != 0; };
    if (v <= -kStickPress && !held(negative)) padControl(pad, negative, negScan, padTyped(negScan), true);
    if (v > -kStickRelease) release(pad, negative);
    if (v >= kStickPress && !held(positive)) padControl(pad, positive, posScan, padTyped(posScan), true);
    if (v < kStickRelease) release(pad, positive);
  };
  lean(x, kStickLeft, kStickRight, scan::kLeft, scan::kRight);
  lean(y, kStickUp, kStickDown, scan::kUp, scan::kDown);
}

void LiveInput::padRemoved(int pad) {
  const auto it = padHeld_.find(pad);
  if (it == padHeld_.end()) return;
  const std::map<int, int> controls = it->second;
  for (const auto& [source, scan] : controls) release(pad, source);
  padHeld_.erase(pad);
}

}  // namespace tamrik
