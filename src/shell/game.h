// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc.h"
#include "platform/random.h"
#include "play/game_state.h"

namespace tamrik {

// One game: the machine it runs on and everything it keeps. Games are
// independent objects, so tests and tools can run many side by side.
struct Game {
  explicit Game(Pc& machine, std::uint32_t seed = Random::kDefaultSeed) : pc(machine), rnd(seed) {}
  Pc& pc;
  GameState state;
  Random rnd;
  std::string menuChoice;
};

}  // namespace tamrik
