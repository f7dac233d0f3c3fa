// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace tamrik {

struct Game;

// The status line above the map: the energy bar at the left, "Punkte:" with
// the score in the middle, the hearts of the lives at the right. The bar and
// the score are drawn only when their value differs from what they last showed
// (-1 in `shownEnergy` / `shownScore` forces them).
void drawEnergyBar(Game& game);
void drawScore(Game& game);
void drawLives(Game& game);

// The game screen again after another screen covered it: the whole room with
// the figure where it stood, then the lives, the score and the energy bar, the
// last two forced.
void redrawGameScreen(Game& game);

}  // namespace tamrik
