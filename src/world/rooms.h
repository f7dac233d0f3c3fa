// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <string>

#include "pc/numeric.h"
#include "world/legend.h"
#include "world/world_text.h"

namespace tamrik {

// The game's memory of the world: 18 rows of exactly 30 characters for every
// room (roomX 1..10, roomY 1..5).
class RoomStore {
 public:
  RoomStore();
  static bool inside(long roomX, long roomY) {
    return roomX >= 1 && roomX <= kWorldWidth && roomY >= 1 && roomY <= kWorldHeight;
  }
  // Row r (1..18) of a room; a room outside the grid reads as a sealed blank room.
  const std::string& row(long roomX, long roomY, int r) const;
  // Stores a row, made exactly 30 characters long (filled with blanks or cut);
  // rows of rooms outside the grid are not kept.
  void setRow(long roomX, long roomY, int r, std::string text);

 private:
  std::array<std::array<std::string, kRoomRows>, kRoomCount> rows_;
};

// The room being played or shown: 18 rows x 30 columns, counted from 1.
// Every look-up stays inside the map: a cell outside it reads as stone,
// solid like the closed border, and writes to it are dropped.
class RoomMap {
 public:
  static constexpr TileChar kOutside = Tile::Stone;
  RoomMap() {
    for (auto& r : cells_) r.fill(Tile::Empty);
  }
  static bool inside(long row, long column) {
    return row >= 1 && row <= kRoomRows && column >= 1 && column <= kRoomColumns;
  }
  TileChar at(long row, long column) const {
    return inside(row, column) ? cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)]
                               : kOutside;
  }
  void set(long row, long column, TileChar c) {
    if (inside(row, column)) cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = c;
  }
  std::string rowText(int row) const {
    const auto& r = cells_[static_cast<std::size_t>(row - 1)];
    return std::string(r.begin(), r.end());
  }

 private:
  std::array<std::array<TileChar, kRoomColumns>, kRoomRows> cells_{};
};

// The behaviour class (`TileClass`) of every character code 0..100.
class TileFlags {
 public:
  static constexpr int kSize = 101;
  TileFlags() { entries_.fill(TileClass::Open); }
  // The entry of a character; a code beyond the table has no entry and counts as open.
  Single of(TileChar c) const {
    auto code = static_cast<unsigned char>(c);
    return code < kSize ? entries_[code] : TileClass::Open;
  }
  void set(TileChar c, Single value) {
    auto code = static_cast<unsigned char>(c);
    if (code < kSize) entries_[code] = value;
  }

 private:
  std::array<Single, kSize> entries_{};
};

}  // namespace tamrik
