// SPDX-License-Identifier: GPL-2.0-or-later
// A game as the solver keeps it: the state of one frame, and one frame of a
// way through the game.
#pragma once

#include <cstdint>

#include "game/game_state.h"
#include "game/session_values.h"

namespace tamrik::solver {

// Everything of a game the search keeps per state. The room map, the tile
// classes and the room store change seldom, so states share them by number
// (see VersionTables).
struct State {
  GameState game;
  SessionValues session;
  std::uint32_t map = 0;    // the room map's version
  std::uint32_t flags = 0;  // the tile classes' version
  std::uint32_t store = 0;  // the room store's version
  std::uint64_t clock = 0;
};

// One frame of a way: the state after it, and the keys held for it.
struct Node {
  State state;
  std::int64_t parent;
  unsigned action;
  std::uint64_t keysTick;  // when the frame read its keys; 0: it did not
  std::uint64_t escTick;   // when a slot screen was left with Esc; 0: none
};

}  // namespace tamrik::solver
