// SPDX-License-Identifier: GPL-2.0-or-later
// The hash of a state of the search, and the rooms where the blinking of
// tiles goes into it.
#include "solver/state_hash.h"

#include <algorithm>
#include <string>

#include "world/legend.h"
#include "pc/numeric.h"
#include "solver/digest.h"

namespace tamrik::solver {

StateHasher::StateHasher(const WorldData& world, const VersionTables& tables) : tables_(tables) {
  for (int y = 1; y <= kWorldHeight; ++y)
    for (int x = 1; x <= kWorldWidth; ++x)
      for (int r = 1; r <= kRoomRows; ++r) {
        const std::string& row = world.row(x, y, r);
        if (row.find(Tile::BlinkingBlock) != std::string::npos || row.find(Tile::BlinkingBlockHidden) != std::string::npos)
          blinking_[static_cast<std::size_t>((y - 1) * kWorldWidth + (x - 1))] = true;
      }
}

bool StateHasher::blinks(long x, long y) const {
  return x >= 1 && x <= kWorldWidth && y >= 1 && y <= kWorldHeight && blinking_[static_cast<std::size_t>((y - 1) * kWorldWidth + (x - 1))];
}

std::uint64_t StateHasher::hash(const State& state) const {
  const GameState& game = state.game;
  const SessionValues& session = state.session;
  // Only what the coming frames can tell apart: the command matters only on a
  // conveyor (elsewhere the keys set it anew), the safe jump's direction and
  // the ground memory only while one runs, and its count only up to 11.
  const bool belt = game.onConveyor == 1, safe = session.safeStep != 0;
  // The energy is left out: a state with more energy does all that one with
  // less does, so the search keeps the best energy seen per state instead.
  // Nor the score, but for whether it opens the barrier: coins taken or not
  // leave the motion alike.
  struct Hashed {
    Single values[18];
    std::uint64_t map, flags, store;
  } hashed{{game.roomX, game.roomY, game.playerX, game.playerY, game.jumping, game.falling, game.riseStep,
            game.windupStep, game.onConveyor, game.score >= 23000 ? 1.0f : 0.0f, game.lives, game.jumpHeight,
            std::min<Single>(session.safeStep, 11), safe ? session.safeDir : 0, safe ? session.wasGrounded : 0,
            belt ? static_cast<Single>(session.moveCommand) : 0,
            blinks(roundHalfEven(game.roomX), roundHalfEven(game.roomY)) ? session.objectTick : -1.0f, 0},
           tables_.mapOf(state).shape, tables_.flags[state.flags].digest, tables_.stores[state.store].shape};
  static_assert(sizeof(Hashed) == 18 * sizeof(Single) + 3 * sizeof(std::uint64_t), "no padding in a hashed key");
  return digest(&hashed, sizeof hashed);
}

}  // namespace tamrik::solver
