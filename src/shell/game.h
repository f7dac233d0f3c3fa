// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/pc.h"
#include "platform/random.h"
#include "play/game_state.h"
#include "play/session.h"
#include "save/save.h"
#include "shell/language.h"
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
  SessionValues session;
  Random rnd;
  std::string menuChoice;
  // The language of the screens' texts.
  const Language* language = &germanLanguage();
  // The three save slots; none means saving and loading find no files.
  SaveStore* saves = nullptr;
  // A line for the player's terminal when something outside the game failed.
  std::function<void(const std::string&)> warn;
};

}  // namespace tamrik
