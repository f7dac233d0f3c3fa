// SPDX-License-Identifier: GPL-2.0-or-later
// The machine the solver's games run on: a clock that moves only by the
// game's own delays, a slot screen left with Esc, and the signals by which a
// frame tells the search that the game is won or cannot go on.
#pragma once

#include <cstdint>

#include "pc/host.h"

namespace tamrik::solver {

// Thrown from inside a frame: the closing room was reached at `tick`.
struct Won {
  std::uint64_t tick;
};
// Thrown from inside a frame: the game waits for what the search does not
// give (game over, the question, the pause, a key that never comes).
struct Stuck {};

// The machine of the search: time moves only by the game's own delays; a slot
// screen is left with Esc; the closing room means the game is won.
class SolverHost : public Host {
 public:
  std::uint64_t clock = 0;
  bool slotScreen = false;
  std::uint64_t escTick = 0;

  std::uint64_t tick() const override { return clock; }
  void waitTicks(Pc&, std::uint64_t ticks) override { clock += ticks; }
  bool wantsFrames() const override { return false; }
  void emptyPoll(Pc& pc, std::uint64_t count) override;
  void reached(Pc&, const GameEvent& event) override;
};

}  // namespace tamrik::solver
