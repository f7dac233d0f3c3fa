// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "world/figure.h"
#include "world/legend.h"
#include "world/rooms.h"
#include "world/world_text.h"

namespace tamrik {

// Everything of the world a game keeps: the text it was read from, the store
// of all rooms, the room being played, the tile classes and the figure's images.
struct World {
  explicit World(const WorldData& text) : data(&text) {}
  const WorldData* data;
  RoomStore store;
  RoomMap map;
  TileFlags flags;
  SpritePixels spritePixels{};
  PlayerSprites sprites;
};

// Prepares everything that comes from the world text: the figure's images
// (built by `build` on the hidden page 1 of `screen` in `screenMode`), the
// tile classes and, for a new game, all rooms and the four door entries.
// Draws nothing on page 0.
void initWorld(World& world, DrawingSurface& screen, Single screenMode, bool newGame, SpriteBuilder build);

// Copies room (roomX, roomY) from the store into the room map.
void loadRoom(World& world, Single roomX, Single roomY);

// Writes the room map back into the store as room (roomX, roomY).
void storeRoom(World& world, Single roomX, Single roomY);

// Gives every character of the legend its start class, in the legend's
// order; the doors only when `setDoors`.
void setTileFlags(TileFlags& flags, bool setDoors);

// The tile classes of a new game: every character of the legend, the doors too.
const TileFlags& startFlags();

}  // namespace tamrik
