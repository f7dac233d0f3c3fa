// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace tamrik {

struct Game;

// The save screen: on a slot key the game is written to that slot; in every
// case the room and the status line are drawn again.
void saveGame(Game& game);
// The load screen: on a slot key whose file reads, the saved values are the
// game's and true comes back; on Esc, false.
bool loadGame(Game& game);

}  // namespace tamrik
