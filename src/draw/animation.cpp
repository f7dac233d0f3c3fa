// SPDX-License-Identifier: GPL-2.0-or-later
#include "draw/animation.h"

#include "draw/tiles.h"
#include "game/game.h"

namespace tamrik {

void animateTiles(Game& game) {
  RoomMap& map = game.world.map;
  const long pc = roundHalfEven(game.state.playerX / 10 + 1);
  const long pr = roundHalfEven(game.state.playerY / 10 + 1);
  for (int row = 1; row <= kRoomRows; ++row) {
    for (int column = 1; column <= kRoomColumns; ++column) {
      if (column == pc && row == pr) continue;
      auto redraw = [&] { drawCell(game, static_cast<Single>(column), static_cast<Single>(row)); };
      if (map.at(row, column) == '1') {
        map.set(row, column, '2');
        redraw();
      } else if (map.at(row, column) == '2') {
        map.set(row, column, '1');
        redraw();
      }
      if (map.at(row, column) == 'O') {
        map.set(row, column, '3');
        redraw();
      } else if (map.at(row, column) == '3') {
        map.set(row, column, 'O');
        redraw();
      }
      if (map.at(row, column) == 'X') redraw();
    }
  }
}

}  // namespace tamrik
