// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace tamrik {

struct Game;

// Prepares everything that comes from the built-in world text: the figure's
// images (built on the hidden page 1), and for a new game all rooms and the
// door entries. Draws nothing on page 0.
void initWorld(Game& game);

}  // namespace tamrik
