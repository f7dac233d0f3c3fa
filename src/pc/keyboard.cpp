// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/keyboard.h"

namespace tamrik {

// Sends each key event one of two ways, chosen by installed_. While the handler is in, keyDown and
// keyUp set and clear entries of state_ and nothing is queued; while it is out, typed text goes
// into queue_, which takeKey empties from the front. Neither switch touches queue_, so keys typed
// before the handler went in can still be taken afterwards.
void Keyboard::removeHandler() {
  for (std::size_t i = 1; i < state_.size(); ++i) state_[i] = 0;
  installed_ = false;
}

bool Keyboard::keyHeld(int scanCode) const {
  if (scanCode < 0 || scanCode > 127) return false;
  return state_[static_cast<std::size_t>(scanCode)] == 1;
}

std::string Keyboard::takeKey() {
  if (queue_.empty()) return {};
  std::string k = std::move(queue_.front());
  queue_.pop_front();
  return k;
}

void Keyboard::keyDown(int scanCode, std::string_view typed) {
  if (installed_) {
    // A code outside 0..127 would index past the table; it marks nothing and, with the handler in,
    // is not queued either.
    if (scanCode >= 0 && scanCode <= 127) state_[static_cast<std::size_t>(scanCode)] = 1;
    return;
  }
  typeText(typed);
}

void Keyboard::keyUp(int scanCode) {
  if (installed_ && scanCode >= 0 && scanCode <= 127)
    state_[static_cast<std::size_t>(scanCode)] = 0;
}

void Keyboard::typeText(std::string_view typed) {
  if (installed_ || typed.empty()) return;
  if (typed[0] == '\0') {
    // An extended key is one entry of two bytes.
    if (queue_.size() < kQueueLimit) queue_.emplace_back(typed.substr(0, 2));
    return;
  }
  // Each byte becomes an entry of its own, and bytes that find the queue full are dropped, so a
  // long text is cut after the entry that fills it.
  for (char c : typed)
    if (queue_.size() < kQueueLimit) queue_.emplace_back(1, c);
}

void Keyboard::releaseAll() {
  for (std::size_t i = 1; i < state_.size(); ++i) state_[i] = 0;
}

std::string upperCase(std::string_view s) {
  std::string out(s);
  for (char& ch : out) {
    // Unsigned, because where char is signed a byte such as 0x84 would be negative and match none
    // of the comparisons below.
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    else if (c == 0x84) c = 0x8E;  // ä
    else if (c == 0x94) c = 0x99;  // ö
    else if (c == 0x81) c = 0x9A;  // ü
    else if (c == 0x82) c = 0x90;  // é
    else if (c == 0xA4) c = 0xA5;  // ñ
    else if (c == 0x86) c = 0x8F;  // å
    else if (c == 0x87) c = 0x80;  // ç
    ch = static_cast<char>(c);
  }
  return out;
}

}  // namespace tamrik
