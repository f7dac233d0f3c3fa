// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "pc/game_event.h"
#include "pc/numeric.h"

namespace tamrik {

// The values of play. All are single precision, as the game computes them,
// except `facing`, the way the figure looks (set at every session start).
struct GameState {
  Single screenMode = 0;
  Single roomX = 0;
  Single roomY = 0;
  Single startX = 0;
  Single startY = 0;
  Single loadedGame = 0;
  Single playerX = 0;
  Single playerY = 0;
  Single walkFrame = 0;
  Single jumping = 0;
  Single falling = 0;
  Single energy = 0;
  Single maxEnergy = 0;
  Single shownEnergy = 0;
  Single score = 0;
  Single shownScore = 0;
  Single roomEntryX = 0;
  Single roomEntryY = 0;
  Single riseStep = 0;
  Single windupStep = 0;
  Single onConveyor = 0;
  Single lives = 0;
  Single lifeLost = 0;
  Single jumpHeight = 0;
  Facing facing = Facing::Right;
};

}  // namespace tamrik
