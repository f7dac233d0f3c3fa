// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace tamrik {

struct Game;

// The title room, then wiped off to the right; any key cuts it short.
void showTitle(Game& game);

// Draws the main menu and waits for "1" to "4"; leaves the held-key handler installed.
std::string mainMenu(Game& game);

// The two help pages, each closed by a key; the key that closes the second
// stays in the key buffer.
void showHelp(Game& game);

// Asks whether to leave the game: true on "J"; on "N" the game screen is
// drawn again and false comes back.
bool confirmReturnToMenu(Game& game);

}  // namespace tamrik
