// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tamrik {

// One key event of a headless script, already split into down and up.
struct ScriptEvent {
  std::uint64_t tick = 0;
  bool down = true;
  int scanCode = 0;           // 0: a character with no scan code the game reads
  std::string typed;          // what a down types without Shift (code page 437)
  std::string typedShifted;   // ... and with Shift held
  bool isShift = false;       // lshift or rshift
  int line = 0;               // where it came from
};

struct ScriptError {
  int line = 0;
  std::string reason;
};

// Reads a script: one event per line, "TICK ACTION KEY", ticks not
// decreasing, "#" starting a comment line, blank lines ignored. A tap is a
// down at TICK and an up at TICK + 1. The events come back in the order they
// take effect.
std::variant<std::vector<ScriptEvent>, ScriptError> parseScript(std::string_view text);

}  // namespace tamrik
