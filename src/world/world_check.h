// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "world/world_text.h"

namespace tamrik {

enum class RoomKind { Play, Start, Blank, Title, Closing };

// The kind of every room of the grid (rooms counted from 1).
RoomKind roomKind(int roomX, int roomY);

// The rules every world obeys: a closed outer border, matching openings
// between rooms, no way into the blank, title and closing rooms, and one
// connected world from (1, 1) whose last two rooms lie behind the barrier.
// One line per fault, naming room, row and column.
std::vector<std::string> checkWorldRules(const WorldData& world);

// Every fixed fact of the built-in world's content: the start room, the blank
// rooms, the lettering of the title and closing rooms, the openings and special
// tiles of every room of play, the character counts and the figure's bitmaps.
std::vector<std::string> checkBuiltInFacts(const WorldData& world);

}  // namespace tamrik
