// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "render/sprites.h"
#include "world/rooms.h"
#include "world/world_text.h"

namespace tamrik {

struct Game;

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
// (built on the hidden page 1), the tile classes and, for a new game
// (`loadedGame` 0), all rooms and the four door entries. Draws nothing on page 0.
void initWorld(Game& game);

// Copies room (roomX, roomY) from the store into the room map.
void loadRoom(Game& game, Single roomX, Single roomY);

// Sets the tile classes of the 33 map characters; the doors "5", "7", "9" and
// "B" only when `setDoors`.
void setTileFlags(TileFlags& flags, bool setDoors);

}  // namespace tamrik
