// SPDX-License-Identifier: GPL-2.0-or-later
// The headless key scripts the solver writes: the keys of a way through the
// game, tick by tick, and scripts put one after another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "solver/state.h"

namespace tamrik::solver {

// The script of a game along `path` from the main menu: the new game chosen,
// each change of the keys held at the tick its frame read them, each slot
// screen left with Esc; for a game won at `wonTick`, the keys that end the
// closing room, the final score and the program.
std::string writeScript(const std::vector<Node>& path, bool won, std::uint64_t wonTick);

// A script with every tick moved on by `offset`, its comment lines left out.
std::string shifted(const std::string& script, std::uint64_t offset);

// The end of a short game along `path`, played `offset` ticks after the
// first new game: every key let go, the game left by the question, and the
// menu made ready for the next game.
std::string leaveShortGame(const std::vector<Node>& path, std::uint64_t offset);

}  // namespace tamrik::solver
