// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/numeric.h"

namespace tamrik {

struct Game;

// Blinking blocks "1"/"2" and coins "O"/"3" swap, "X" is redrawn with new
// dots; the cell of the figure is left alone.
void animateTiles(Game& game);

// Writes the room map back into the store slot of the current room.
void storeRoom(Game& game);
// Back to the room's entry point with full energy and one life less.
void loseLife(Game& game);
// Adds energy up to the most the figure can have.
void addEnergy(Game& game, Single amount);

// Every colour but black turns red for one tick.
void redFlash(Game& game);
// The last picture slides down the screen while the colours flicker.
void gameOverMelt(Game& game);
// The last picture dissolves, the closing room blinks until a key, then the
// final score until another key, which the main menu receives.
void closingScreen(Game& game);

}  // namespace tamrik
