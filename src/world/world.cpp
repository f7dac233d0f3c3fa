// SPDX-License-Identifier: GPL-2.0-or-later
#include "world/world.h"

namespace tamrik {

// Moves room text between the world data, the store and the map in play: initWorld sets up the
// tile classes and a new game's store, loadRoom copies a room into the map, and storeRoom must run
// before the next loadRoom if changes to that map are to survive.
void setTileFlags(TileFlags& flags, bool setDoors) {
  for (const auto& kind : kLegend)
    if (setDoors || !isDoor(kind.ch)) flags.set(kind.ch, kind.startClass);
}

const TileFlags& startFlags() {
  static const TileFlags flags = [] {
    TileFlags f;
    setTileFlags(f, true);
    return f;
  }();
  return flags;
}

void initWorld(World& w, DrawingSurface& screen, Single screenMode, bool newGame, SpriteBuilder build) {
  const int mode = static_cast<int>(screenMode);

  // The figure's images are painted on page 1 while page 0 stays on display.
  screen.setMode(mode, 1, 0);
  w.spritePixels = w.data->sprites;
  w.sprites = build(screen, w.spritePixels);
  screen.setMode(mode, 0, 0);

  if (newGame) {
    for (int y = 1; y <= kWorldHeight; ++y)
      for (int x = 1; x <= kWorldWidth; ++x)
        for (int r = 1; r <= kRoomRows; ++r) w.store.setRow(x, y, r, w.data->row(x, y, r));
  }
  // Without `newGame` the door entries keep their present class, which is Open in a freshly
  // constructed table.
  setTileFlags(w.flags, newGame);
}

void loadRoom(World& w, Single roomX, Single roomY) {
  const long x = roundHalfEven(roomX), y = roundHalfEven(roomY);
  for (int r = 1; r <= kRoomRows; ++r) {
    // The reference stays valid because nothing writes to the store during the copy; a room
    // outside the grid loads as a sealed one.
    const std::string& text = w.store.row(x, y, r);
    for (int c = 1; c <= kRoomColumns; ++c) w.map.set(r, c, text[static_cast<std::size_t>(c - 1)]);
  }
}

void storeRoom(World& world, Single roomX, Single roomY) {
  const long x = roundHalfEven(roomX), y = roundHalfEven(roomY);
  for (int r = 1; r <= kRoomRows; ++r) world.store.setRow(x, y, r, world.map.rowText(r));
}

}  // namespace tamrik
