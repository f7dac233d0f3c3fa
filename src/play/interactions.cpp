// SPDX-License-Identifier: GPL-2.0-or-later
// What the figure takes with its body: the item in the cell at its middle.
#include "draw/effects.h"
#include "draw/animation.h"
#include "play/life.h"
#include "play/session.h"
#include "screens/screens.h"
#include "draw/player.h"
#include "draw/tiles.h"
#include "screens/slot_screens.h"
#include "game/game.h"

namespace tamrik {

namespace {

TileChar doorOf(TileChar key) {
  switch (key) {
    case '4': return '5';
    case '6': return '7';
    case '8': return '9';
    default: return 'B';
  }
}

}  // namespace

StepResult probeItem(Game& game) {
  GameState& g = game.state;
  RoomMap& map = game.world.map;
  const long row = roundHalfEven(g.playerY / 10 + 1);
  const long column = roundHalfEven((g.playerX + 4) / 10 + 1);
  if (cellClass(game, row, column) != 0) return StepResult::Continue;
  const TileChar ch = map.at(row, column);
  auto take = [&] {
    map.set(row, column, '.');
    drawCell(game, static_cast<Single>(column), static_cast<Single>(row));
  };
  switch (ch) {
    case '+':
      take();
      addEnergy(game, game.session.energyBonus);
      redFlash(game);
      g.score = g.score + 100;
      break;
    case 'O':
    case '3':
    case 'F':
    case '!':
    case 'E':
      take();
      if (ch != 'F' && ch != '!' && ch != 'E') g.score = g.score + 50;
      if (ch == 'F') {
        g.score = g.score + 125;
        g.jumpHeight = 20;
        redFlash(game);
      }
      if (ch == '!') g.score = g.score + 20000;
      if (ch == 'E') {
        closingScreen(game);
        return StepResult::End;
      }
      break;
    case '4':
    case '6':
    case '8':
    case 'A':
      take();
      g.score = g.score + 25;
      game.world.flags.set(doorOf(ch), 0);
      // The figure shows during the five flashes of the key.
      drawPlayer(game);
      for (int i = 0; i < 5; ++i) {
        redFlash(game);
        game.pc.delay(0.05f);
        (void)game.pc.readKey();
      }
      drawPlayer(game);
      break;
    case 'D':
      take();
      g.score = g.score + 30;
      saveGame(game);
      break;
    default:
      break;
  }
  return StepResult::Continue;
}

}  // namespace tamrik
