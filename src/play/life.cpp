// SPDX-License-Identifier: GPL-2.0-or-later
#include "play/life.h"

#include "game/game.h"

namespace tamrik {

// Changes the figure's energy and lives; a lost life is only marked in lifeLost, and the next
// frame restarts the room for it.
void loseLife(Game& game) {
  GameState& g = game.state;
  g.playerX = g.roomEntryX;
  g.playerY = g.roomEntryY;
  g.energy = g.maxEnergy;
  g.lives = g.lives - 1;
  g.lifeLost = 1;
}

void addEnergy(Game& game, Single amount) {
  GameState& g = game.state;
  g.energy = g.energy + amount;
  if (g.energy > g.maxEnergy) g.energy = g.maxEnergy;
}

}  // namespace tamrik
