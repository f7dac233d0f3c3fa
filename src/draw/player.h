// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace tamrik {

struct Game;
struct SpriteImage;

// The image of the figure for its state: walking phase 1 or 2 facing left or
// right, or the jump image while jumping or falling; nullptr for any other state.
const SpriteImage* playerImage(const Game& game);

// Places the figure's image by exclusive-or at (playerX + 10, playerY + 10): a
// second call with the same state takes it away again.
void drawPlayer(Game& game);

// After the room was drawn afresh over the figure: places it again where it
// stood on the screen before, so that the next exclusive-or takes it away.
void redrawShownFigure(Game& game);

// Takes the shown figure off the screen by exclusive-or while the game still
// counts it as shown: cells drawn afresh now and the figure placed again with
// redrawShownFigure leave one whole figure over the new cells.
void liftShownFigure(Game& game);

}  // namespace tamrik
