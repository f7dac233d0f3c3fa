// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace tamrik {

struct Game;

// The whole program: start-up, then the main menu loop until the player ends it.
void runProgram(Game& game);

// A test of a world from one room: start-up, then at once a new game with the
// figure at (x, y) (pixels of the map area, the figure's top left) in room
// (roomX, roomY), then the main menu loop as ever. The world editor's test games
// play it; the game itself never does.
void runTestGame(Game& game, int roomX, int roomY, int x, int y);

}  // namespace tamrik
