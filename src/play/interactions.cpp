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

// Picks up the item under the figure's middle and tells the frame whether play goes on. An item
// goes from the map and the screen first, and its effect on score, energy, jump or doors follows.
// The treasure alone ends the session.
StepResult probeItem(Game& game) {
  GameState& g = game.state;
  RoomMap& map = game.world.map;
  const long row = roundHalfEven(g.playerY / 10 + 1);
  // With playerY 55 this is 6.5, which rounds to row 6; 65 gives 7.5 and row 8.
  const long column = roundHalfEven((g.playerX + 4) / 10 + 1);
  if (cellClass(game, row, column) != TileClass::Open) return StepResult::Continue;
  const TileChar ch = map.at(row, column);
  auto take = [&] {
    map.set(row, column, Tile::Empty);
    drawCell(game, static_cast<Single>(column), static_cast<Single>(row));
  };
  switch (ch) {
    case Tile::Energy:
      take();
      addEnergy(game, game.session.energyBonus);
      redFlash(game);
      g.score = g.score + 100;
      break;
    case Tile::Coin:
    case Tile::CoinSecondPhase:
      take();
      g.score = g.score + 50;
      break;
    case Tile::Spring:
      take();
      g.score = g.score + 125;
      // advanceJump ends the rise at this step, so 20 allows 19 rises where the starting 10 allows
      // 9.
      g.jumpHeight = 20;
      redFlash(game);
      break;
    case Tile::Gem:
      take();
      g.score = g.score + 20000;
      break;
    case Tile::Treasure:
      take();
      closingScreen(game);
      return StepResult::End;
    case Tile::RedKey:
    case Tile::BlueKey:
    case Tile::GreenKey:
    case Tile::WhiteKey:
      take();
      g.score = g.score + 25;
      // The class belongs to the tile kind, so one key opens every door of its kind.
      game.world.flags.set(*doorOf(ch), TileClass::Open);
      // The figure shows during the five flashes of the key.
      drawPlayer(game);
      for (int i = 0; i < 5; ++i) {
        redFlash(game);
        game.pc.delay(0.05f);
        (void)game.pc.readKey();
      }
      drawPlayer(game);
      break;
    case Tile::Disk:
      take();
      g.score = g.score + 30;
      // The disk is already off the map and its points are counted when the game is saved.
      saveGame(game);
      break;
    default:
      break;
  }
  return StepResult::Continue;
}

}  // namespace tamrik
