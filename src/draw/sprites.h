// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "pc/surface.h"
#include "world/figure.h"

namespace tamrik {

// Paints each bitmap pixel by pixel at (1, 1)-(10, 10) of the drawing page,
// straight or mirrored, and captures it; the caller selects the hidden page.
PlayerSprites buildSprites(DrawingSurface& screen, const SpritePixels& pixels);

}  // namespace tamrik
