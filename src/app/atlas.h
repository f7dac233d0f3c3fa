// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "files/png_file.h"
#include "world/world_text.h"

namespace tamrik {

// A room's map area on the screen: 30 x 18 tiles of 10 x 10 pixels.
inline constexpr int kRoomAreaWidth = 300;
inline constexpr int kRoomAreaHeight = 180;
inline constexpr int kAtlasGap = 2;
inline constexpr int kAtlasWidth = kWorldWidth * kRoomAreaWidth + (kWorldWidth - 1) * kAtlasGap;
inline constexpr int kAtlasHeight = kWorldHeight * kRoomAreaHeight + (kWorldHeight - 1) * kAtlasGap;

// The rooms asked for (numbered 0..49 row by row from room (1, 1)), each drawn
// as play draws it at the start of a game, handed on as its 300 x 180 map area
// in RGB values, in the order asked for.
void drawRoomAreas(const WorldData& world, std::uint32_t seed, const std::vector<int>& rooms,
                   const std::function<void(int room, const std::vector<std::uint32_t>& area)>& put);

// Every room of a world drawn as play draws it, its 300 x 180 map area placed
// in a 10 x 5 grid with a dark grey gap of 2 pixels between rooms.
RgbPicture drawAtlas(const WorldData& world, std::uint32_t seed);

}  // namespace tamrik
