// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace tamrik {

struct Game;

// The whole program: start-up, then the main menu loop until the player ends it.
void runProgram(Game& game);

}  // namespace tamrik
