// SPDX-License-Identifier: GPL-2.0-or-later
#include "draw/animation.h"

#include "draw/tiles.h"
#include "game/game.h"

namespace tamrik {

// Each cell is visited once, so a tile flips at most once per call and the map and the screen
// change together.
void animateTiles(Game& game) {
  RoomMap& map = game.world.map;
  // The figure is placed at playerX + 10 and column c begins at pixel 10 * c, so playerX 44 gives
  // 5.4, rounded to column 5.
  const long figureColumn = roundHalfEven(game.state.playerX / 10 + 1);
  const long figureRow = roundHalfEven(game.state.playerY / 10 + 1);
  for (int row = 1; row <= kRoomRows; ++row) {
    for (int column = 1; column <= kRoomColumns; ++column) {
      if (column == figureColumn && row == figureRow) continue;
      const TileChar tile = map.at(row, column);
      if (const auto phase = otherPhase(tile)) {
        map.set(row, column, *phase);
        drawCell(game, static_cast<Single>(column), static_cast<Single>(row));
      } else if (tile == Tile::DeadlyGround) {
        drawCell(game, static_cast<Single>(column), static_cast<Single>(row));
      }
    }
  }
}

}  // namespace tamrik
