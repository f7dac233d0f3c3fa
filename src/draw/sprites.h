// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "pc/surface.h"
#include "world/figure.h"

namespace tamrik {

// Paints each bitmap pixel by pixel at (1, 1)-(10, 10) of the drawing page,
// straight or mirrored, and captures it; the caller selects the hidden page.
PlayerSprites buildSprites(DrawingSurface& screen, const SpritePixels& pixels);

// The program's icon: the figure's first bitmap in the standard colours, each
// pixel a block of side / 10 pixels, centred on black in a square of `side`
// (at least 10): 0xRRGGBB values, row by row.
std::vector<std::uint32_t> figureIcon(const SpritePixels& pixels, int side);

}  // namespace tamrik
