// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "pc/numeric.h"

namespace tamrik {

struct Game;

// Back to the room's entry point with full energy and one life less.
void loseLife(Game& game);

// Adds energy up to the most the figure can have.
void addEnergy(Game& game, Single amount);

}  // namespace tamrik
