// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/game_state.h"
#include "text/language.h"
#include "game/session_values.h"
#include "pc/pc.h"
#include "pc/random.h"
#include "world/world.h"

namespace tamrik {

class SaveStore;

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

// The world of a game prepared for its screen mode, a new game when
// `loadedGame` is 0; the caller hands over how the figure's images are made.
inline void initWorld(Game& game, SpriteBuilder build) {
  initWorld(game.world, game.pc.screen, game.state.screenMode, game.state.loadedGame == 0, build);
}

// Room (roomX, roomY) of the game's store into its room map.
inline void loadRoom(Game& game, Single roomX, Single roomY) { loadRoom(game.world, roomX, roomY); }

// The room map back into the store slot of the current room.
inline void storeRoom(Game& game) { storeRoom(game.world, game.state.roomX, game.state.roomY); }

}  // namespace tamrik
