// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace tamrik {

struct Game;

// Every blinking tile turns into its other phase and deadly ground is redrawn
// with new dots; the cell of the figure is left alone.
void animateTiles(Game& game);

}  // namespace tamrik
