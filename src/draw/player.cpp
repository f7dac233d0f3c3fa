// SPDX-License-Identifier: GPL-2.0-or-later
#include "draw/player.h"

#include "game/game.h"

namespace tamrik {

const SpriteImage* playerImage(const Game& game) {
  const GameState& g = game.state;
  const PlayerSprites& s = game.world.sprites;
  // With neither jump nor fall, a walkFrame other than 1 or 2 gives no image.
  if (g.jumping == 0 && g.falling == 0) {
    if (g.facing == Facing::Left) {
      if (g.walkFrame == 1) return &s.spriteLeft1;
      if (g.walkFrame == 2) return &s.spriteLeft2;
    }
    if (g.facing == Facing::Right) {
      if (g.walkFrame == 1) return &s.spriteRight1;
      if (g.walkFrame == 2) return &s.spriteRight2;
    }
    return nullptr;
  }
  // Only the exact value 1 selects a jump image: jumping 2 with falling 0 passes both tests and
  // ends at nullptr.
  if (g.jumping == 1 || g.falling == 1) {
    if (g.facing == Facing::Left) return &s.spriteJumpLeft;
    if (g.facing == Facing::Right) return &s.spriteJumpRight;
  }
  return nullptr;
}

namespace {

void placeFigure(Game& game) {
  if (const SpriteImage* img = playerImage(game))
    game.pc.screen.place(game.state.playerX + 10, game.state.playerY + 10, *img, PlaceAction::Xor);
}

}  // namespace

void drawPlayer(Game& game) {
  // Without an image nothing is placed, so figureShown must not flip either, or it would no longer
  // match the screen.
  if (!playerImage(game)) return;
  placeFigure(game);
  game.session.figureShown = !game.session.figureShown;
}

// Relies on the cells under the figure having been overwritten; over a figure still visible the
// same call would erase it. figureShown stays as it is.
void redrawShownFigure(Game& game) {
  if (game.session.figureShown) placeFigure(game);
}

void liftShownFigure(Game& game) {
  if (game.session.figureShown) placeFigure(game);
}

}  // namespace tamrik
