// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/key_recorder.h"

#include <string>

#include "pc/cp437.h"
#include "pc/key_names.h"

namespace tamrik {

void KeyRecorder::line(std::uint64_t tick, const char* action, std::string_view key) {
  out_ << tick << ' ' << action << ' ' << key << '\n';
}

void KeyRecorder::held(std::uint64_t tick, int scanCode, bool down) {
  line(tick, down ? "down" : "up", keyName(scanCode));
}

void KeyRecorder::typed(std::uint64_t tick, std::string_view cp437) {
  if (cp437.empty()) return;
  if (cp437[0] == '\0') {
    // Every key that types an extended code types the same one with Shift
    // held, so the replay types it whatever Shift the script has left down.
    if (cp437.size() >= 2) line(tick, "tap", keyName(static_cast<unsigned char>(cp437[1])));
    return;
  }
  for (char ch : cp437) {
    switch (ch) {
      // Keys that type their control character, with or without Shift.
      case '\x1b': line(tick, "tap", "esc"); break;
      case '\r': line(tick, "tap", "enter"); break;
      case '\b': line(tick, "tap", "backspace"); break;
      case '\t': line(tick, "tap", "tab"); break;
      // A blank would end the word of a script line.
      case ' ': line(tick, "tap", "space"); break;
      default: {
        const std::string c = cp437ToUtf8(std::string_view(&ch, 1));
        if (!c.empty()) line(tick, "tap", "char:" + c);
        break;
      }
    }
  }
}

}  // namespace tamrik
