// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "files/png_file.h"
#include "world/world_text.h"

namespace tamrik {

inline constexpr int kAtlasGap = 2;
inline constexpr int kAtlasWidth = kWorldWidth * 300 + (kWorldWidth - 1) * kAtlasGap;
inline constexpr int kAtlasHeight = kWorldHeight * 180 + (kWorldHeight - 1) * kAtlasGap;

// Every room of a world drawn as play draws it, its 300 x 180 map area placed
// in a 10 x 5 grid with a dark grey gap of 2 pixels between rooms.
RgbPicture drawAtlas(const WorldData& world, std::uint32_t seed);

}  // namespace tamrik
