// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A headless script played in a live game: its keys reach the game at the
// ticks a headless run of the same script gives them, so that the live game
// plays the very game `tamrik --headless --script` plays, at the game's own
// pace. The script's reader and the rule that hands an event to the keyboard
// are the headless run's own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/headless/script.h"

namespace tamrik {

class Keyboard;

class ScriptReplay {
 public:
  // Reads a script as `--script` reads it; an empty error when it reads.
  static ScriptReplay read(std::string_view text, std::string& error);
  explicit ScriptReplay(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

  // Every event has been handed over.
  bool done() const { return next_ >= events_.size(); }
  // The tick of the next event; only while not done.
  std::uint64_t nextTick() const { return events_[next_].tick; }
  // Hands the keyboard every event due by `tick`, in the script's order, as a
  // headless run does when its clock reaches the tick. True when any was.
  bool applyUntil(Keyboard& keyboard, std::uint64_t tick);

 private:
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  int shiftsHeld_ = 0;
};

}  // namespace tamrik
