// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/live/script_replay.h"

#include "pc/keyboard.h"

namespace tamrik {

// Parses a script into events, then hands them to the keyboard in order as the caller's tick
// advances; a failed read gives an empty replay, which is done at once.
ScriptReplay ScriptReplay::read(std::string_view text, std::string& error) {
  auto parsed = parseScript(text);
  if (const auto* e = std::get_if<ScriptError>(&parsed)) {
    error = "line " + std::to_string(e->line) + ": " + e->reason;
    return ScriptReplay({});
  }
  error.clear();
  return ScriptReplay(std::move(std::get<std::vector<ScriptEvent>>(parsed)));
}

bool ScriptReplay::applyUntil(Keyboard& keyboard, std::uint64_t tick) {
  bool any = false;
  // Overdue events go too: with ticks 5, 5 and 9, a call at 7 hands over both fives and leaves
  // next_ at the third.
  while (!done() && events_[next_].tick <= tick) {
    applyScriptEvent(keyboard, events_[next_++], shiftsHeld_);
    any = true;
  }
  return any;
}

}  // namespace tamrik
