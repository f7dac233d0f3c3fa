// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tamrik {

class Keyboard;

// One key event of a headless script, already split into down and up.
struct ScriptEvent {
  std::uint64_t tick = 0;
  bool down = true;
  int scanCode = 0;           // 0: a character with no scan code the game reads
  std::string_view typed;         // what a down types without Shift (code page 437)
  std::string_view typedShifted;  // ... and with Shift held; both point into fixed tables
  bool isShift = false;       // lshift or rshift
  int line = 0;               // where it came from
};

// The most a script file may hold (a long recorded game has some hundred
// thousand bytes), and the latest tick a script may name: about 21 months.
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;
inline constexpr std::uint64_t kMaxScriptTick = 1'000'000'000;

struct ScriptError {
  int line = 0;
  std::string reason;
};

// Reads a script: one event per line, "TICK ACTION KEY", ticks not
// decreasing up to kMaxScriptTick, "#" starting a comment line, blank lines
// ignored; lines end in LF, CR LF or CR. A tap is a
// down at TICK and an up at TICK + 1. The events come back in the order they
// take effect.
std::variant<std::vector<ScriptEvent>, ScriptError> parseScript(std::string_view text);

// Hands one event of a script to the keyboard, as every replay of a script
// does (headless, and a live game playing a script): a key's down types what
// it types with or without Shift, by `shiftsHeld`, which the event keeps up.
void applyScriptEvent(Keyboard& keyboard, const ScriptEvent& e, int& shiftsHeld);

}  // namespace tamrik
