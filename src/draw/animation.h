// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace tamrik {

struct Game;

// Blinking blocks "1"/"2" and coins "O"/"3" swap, "X" is redrawn with new
// dots; the cell of the figure is left alone.
void animateTiles(Game& game);

}  // namespace tamrik
