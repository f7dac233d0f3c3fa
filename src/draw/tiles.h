// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "pc/numeric.h"
#include "pc/random.h"
#include "pc/surface.h"
#include "world/rooms.h"

namespace tamrik {

struct Game;

// Draws the picture of one map character into the 10 x 10 cell whose top-left
// corner is (x0, y0): first cleared to black, then the tile's own drawing
// operations in their order. Deadly ground takes its dots from `rnd`.
void drawTile(DrawingSurface& screen, TileChar ch, int x0, int y0, Random& rnd);

// Draws cell (column, row) of the room map at (10 x column, 10 x row).
void drawCell(Game& game, Single column, Single row);

// Draws all 540 cells of the room map, row by row, each row from the left.
void drawRoom(Game& game);

}  // namespace tamrik
