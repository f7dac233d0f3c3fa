// SPDX-License-Identifier: GPL-2.0-or-later
#include "world/rooms.h"

namespace tamrik {

namespace {

// Keeps the rooms as text rows in one flat array counted from 0, where room (10, 5) lands at 4 *
// 10 + 9 = 49; row and setRow both test the coordinates before that unchecked sum, and otherwise
// read a sealed row or drop the write.
std::size_t roomIndex(long roomX, long roomY) {
  return static_cast<std::size_t>((roomY - 1) * kWorldWidth + (roomX - 1));
}

const std::string& sealedRow(int r) {
  static const std::string wall(kRoomColumns, Tile::Stone);
  static const std::string inner = Tile::Stone + std::string(kRoomColumns - 2, Tile::Empty) + Tile::Stone;
  return r == 1 || r == kRoomRows ? wall : inner;
}

}  // namespace

RoomStore::RoomStore() {
  for (auto& room : rows_)
    for (int r = 1; r <= kRoomRows; ++r) room[static_cast<std::size_t>(r - 1)] = sealedRow(r);
}

const std::string& RoomStore::row(long roomX, long roomY, int r) const {
  if (r < 1 || r > kRoomRows) return sealedRow(1);
  if (!inside(roomX, roomY)) return sealedRow(r);
  return rows_[roomIndex(roomX, roomY)][static_cast<std::size_t>(r - 1)];
}

void RoomStore::setRow(long roomX, long roomY, int r, std::string text) {
  if (!inside(roomX, roomY) || r < 1 || r > kRoomRows) return;
  // loadRoom reads 30 characters of whatever is stored here, so a short text must be padded first.
  text.resize(kRoomColumns, ' ');
  rows_[roomIndex(roomX, roomY)][static_cast<std::size_t>(r - 1)] = std::move(text);
}

}  // namespace tamrik
