// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace tamrik {

struct Game;

// Every colour but black turns red for one tick.
void redFlash(Game& game);
// The last picture slides down the screen while the colours flicker.
void gameOverMelt(Game& game);
// The last picture dissolves, the closing room blinks until a key, then the
// final score until another key, which the main menu receives.
void closingScreen(Game& game);

}  // namespace tamrik
