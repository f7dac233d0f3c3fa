// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/surface.h"

namespace tamrik {

// The RGB value (0xRRGGBB) of each standard colour, as the EGA/VGA text colours.
inline constexpr std::array<std::uint32_t, 16> kStandardRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// What the screen shows: the displayed page through the palette in force,
// 320 x 200 values 0xRRGGBB, row by row.
std::vector<std::uint32_t> shownPicture(const DrawingSurface& screen);

}  // namespace tamrik
