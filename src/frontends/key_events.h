// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/keyboard.h"

namespace tamrik {

class KeyRecorder;

// The key events a back-end collected from the keyboard, controllers and pads
// since the game last waited. They reach the game's keyboard only at its
// waits, stamped with its tick, so that a recording replays tick for tick.
class KeyEvents {
 public:
  enum class Kind { Down, Up, Text, ReleaseAll };
  // A PC key `scan` went down or up, typing `typed`; text typed by the
  // keyboard layout; or every held key let go.
  void push(Kind kind, int scan, std::string typed = {}) { events_.push_back(Event{kind, scan, std::move(typed)}); }

  // Events collected so far came while the game's held-key handler had the
  // keyboard and the game was not waiting (long work shown step by step): they
  // keep their effect on the held keys but type nothing, as the handler would
  // have swallowed them.
  void swallowTyping();

  bool empty() const { return events_.empty(); }
  std::size_t size() const { return events_.size(); }
  // Hands every collected event to the keyboard, in the order they came,
  // reporting to `recorder` (when given) each effect on what the game reads,
  // stamped with `tick`. True when any event changed what the game reads: a
  // held key, or a key in the queue.
  bool applyTo(Keyboard& keyboard, std::uint64_t tick, KeyRecorder* recorder);

 private:
  struct Event {
    Kind kind;
    int scan;
    std::string typed;
    bool typesNothing = false;  // see swallowTyping
  };
  std::vector<Event> events_;
};

}  // namespace tamrik
