// SPDX-License-Identifier: GPL-2.0-or-later
// The solver's machine: what an empty key poll and a reached point of the
// program mean to a game played by the search.
#include "solver/solver_host.h"

#include "pc/keyboard.h"
#include "pc/pc.h"

namespace tamrik::solver {

void SolverHost::emptyPoll(Pc& pc, std::uint64_t count) {
  if (count % 1000 != 0) return;
  if (!slotScreen) throw Stuck{};
  // A replay jumps to the next event, one tick later: Esc typed there.
  clock += 1;
  escTick = clock;
  slotScreen = false;
  pc.keyboard.keyDown(scan::kEsc, "\x1b");
}

void SolverHost::reached(Pc&, const GameEvent& event) {
  switch (event.name) {
    case EventName::SaveScreen: slotScreen = true; break;
    case EventName::ClosingRoom: throw Won{clock};
    case EventName::GameOver:
    case EventName::Question:
    case EventName::Pause: throw Stuck{};
    default: break;
  }
}

}  // namespace tamrik::solver
