// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Writes what the game saw of the window's key events as a headless script, so
// that `tamrik --headless --script FILE` plays the same game again, tick for tick.

#include <cstdint>
#include <ostream>
#include <string_view>

namespace tamrik {

class KeyRecorder {
 public:
  explicit KeyRecorder(std::ostream& out) : out_(out) {}

  // A held-key entry changed while the game's handler was installed: what the
  // game reads then is the scan code, so the line names the key ("down left").
  void held(std::uint64_t tick, int scanCode, bool down);
  // Keys went into the BIOS queue while the handler was not installed: what the
  // game reads then is the character, whatever key and layout typed it. A
  // character becomes "tap char:C" (or the name of a key that types it the same
  // with and without Shift, such as "space" or "esc"); CHR$(0) + scan code
  // becomes a tap of the key that types that code ("tap left", "tap f1").
  void typed(std::uint64_t tick, std::string_view cp437);
  void flush() { out_.flush(); }

 private:
  void line(std::uint64_t tick, const char* action, std::string_view key);
  std::ostream& out_;
};

}  // namespace tamrik
