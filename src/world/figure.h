// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>

#include "pc/surface.h"

namespace tamrik {

// Colour indices of the three figure bitmaps: [bitmap][y][x], all from 0.
using SpritePixels = std::array<std::array<std::array<int, 10>, 10>, 3>;

// The six images of the figure: two walking phases and the jump, each facing
// right and, mirrored, facing left.
struct PlayerSprites {
  SpriteImage spriteRight1, spriteRight2, spriteLeft1, spriteLeft2, spriteJumpRight, spriteJumpLeft;
};

// Makes the six images from the bitmaps; the world is handed one by whoever
// prepares it, so that it draws nothing itself.
using SpriteBuilder = PlayerSprites (*)(DrawingSurface& screen, const SpritePixels& pixels);

}  // namespace tamrik
