// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "pc/game_event.h"

namespace tamrik {

class Pc;

// Thrown by a back-end when the run must end at once, from whatever screen the
// game is on: the window was closed, or a headless script has run out.
class EndOfRun : public std::runtime_error {
 public:
  enum class Reason { WindowClosed, ScriptDone, TickLimit };
  explicit EndOfRun(Reason r) : std::runtime_error("end of run"), reason(r) {}
  Reason reason;
};

// What a back-end gives the game: the PC timer, the arrival of key events, and
// a place to report where the program stands. The game never waits, polls the
// system or reads a clock by itself; it does all of that through its Host.
class Host {
 public:
  virtual ~Host() = default;
  // The PC timer: ticks of 18.20648193359375 Hz since start-up, as the game has seen them.
  virtual std::uint64_t tick() const = 0;
  // Let `ticks` ticks pass, each ending at the next tick boundary; key events
  // that come due meanwhile reach the keyboard.
  virtual void waitTicks(Pc& pc, std::uint64_t ticks) = 0;
  // A key poll found nothing, for the `count`-th time in a row with no delay in
  // between. A back-end may block here for the next key event.
  virtual void emptyPoll(Pc& pc, std::uint64_t count) = 0;
  // The program reached a named point (title, menu, ...) or ended a frame.
  virtual void reached(Pc& pc, const GameEvent& event) = 0;
  // Whether the end of every frame is to be reported (a trace is written).
  virtual bool wantsFrames() const { return true; }
  // Long visible work without any wait (the closing dissolve) calls this at each
  // of its steps. A window lets keys arrive as during a wait, shows the picture
  // and paces the steps so that a player can watch; that time is not game time.
  virtual void busy(Pc& /*pc*/) {}
};

}  // namespace tamrik
