// SPDX-License-Identifier: GPL-2.0-or-later
#include "world/world.h"

#include <string_view>


namespace tamrik {

namespace {

struct Legend {
  TileChar c;
  Single cls;
};

// The classes in the order the table is set: 0 open, 1 solid, 2 harmful.
constexpr Legend kLegend[] = {
    {'.', 0}, {';', 1}, {'M', 1}, {'-', 1}, {'#', 1}, {'S', 2}, {'V', 2}, {'+', 0}, {'=', 1},
    {'I', 1}, {'<', 1}, {'>', 1}, {'G', 1}, {'O', 0}, {'1', 1}, {'2', 0}, {'3', 0}, {'4', 0},
    {'5', 1}, {'6', 0}, {'7', 1}, {'8', 0}, {'9', 1}, {'U', 1}, {'X', 2}, {'A', 0}, {'B', 1},
    {'*', 0}, {'D', 0}, {'F', 0}, {'!', 0}, {'P', 1}, {'E', 0},
};

bool isDoor(TileChar c) { return c == '5' || c == '7' || c == '9' || c == 'B'; }

}  // namespace

void setTileFlags(TileFlags& flags, bool setDoors) {
  for (const auto& l : kLegend)
    if (setDoors || !isDoor(l.c)) flags.set(l.c, l.cls);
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
  setTileFlags(w.flags, newGame);
}

void loadRoom(World& w, Single roomX, Single roomY) {
  const long x = roundHalfEven(roomX), y = roundHalfEven(roomY);
  for (int r = 1; r <= kRoomRows; ++r) {
    const std::string& text = w.store.row(x, y, r);
    for (int c = 1; c <= kRoomColumns; ++c) w.map.set(r, c, text[static_cast<std::size_t>(c - 1)]);
  }
}

void storeRoom(World& world, Single roomX, Single roomY) {
  const long x = roundHalfEven(roomX), y = roundHalfEven(roomY);
  for (int r = 1; r <= kRoomRows; ++r) world.store.setRow(x, y, r, world.map.rowText(r));
}

}  // namespace tamrik
