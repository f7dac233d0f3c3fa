// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc.h"
#include "platform/random.h"
#include "play/game_state.h"
#include "world/world.h"

namespace tamrik {

// One game: the machine it runs on and everything it keeps. Games are
// independent objects, so tests and tools can run many side by side.
struct Game {
  explicit Game(Pc& machine, std::uint32_t seed = Random::kDefaultSeed,
                const WorldData& worldText = builtInWorld())
      : pc(machine), world(worldText), rnd(seed) {}
  Pc& pc;
  GameState state;
  World world;
  Random rnd;
  std::string menuChoice;
};

}  // namespace tamrik
