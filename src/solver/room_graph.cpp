// SPDX-License-Identifier: GPL-2.0-or-later
// The rooms of a world as the solver plans with them: the openings between
// neighbouring rooms, the distances they make, the rooms of play and their items.
#include "solver/room_graph.h"

#include <cstddef>
#include <deque>
#include <string>

#include "world/legend.h"
#include "world/rooms.h"
#include "world/world.h"
#include "world/world_check.h"

namespace tamrik::solver {

// Turns the text of a world into lookup tables once, in the constructor; later calls only read
// them. Open edges first become lists of neighbours, then a breadth-first search from each room
// fills the distances, and a last pass gathers the rooms of play and the items. The world is not
// kept, so doors opened or items taken later do not change the answers.
bool isPlayRoom(int x, int y) {
  const RoomKind kind = roomKind(x, y);
  return kind == RoomKind::Play || kind == RoomKind::Start;
}

RoomGraph::RoomGraph(const WorldData& world) {
  TileFlags flags;
  setTileFlags(flags, true);
  // The barrier counts as open whatever the score, so ways through it shorten the distances too.
  flags.set(Tile::Barrier, TileClass::Open);
  auto open = [&](int x, int y, int r, int c) { return flags.of(world.row(x, y, r)[static_cast<std::size_t>(c - 1)]) == TileClass::Open; };
  // The rooms next to each room through an opening at their shared edge.
  std::vector<std::vector<int>> next(kRoomCount);
  for (int y = 1; y <= kWorldHeight; ++y)
    for (int x = 1; x <= kWorldWidth; ++x) {
      auto& neighbours = next[static_cast<std::size_t>((y - 1) * kWorldWidth + (x - 1))];
      for (int r = 1; r <= kRoomRows; ++r) {
        // Both cells that meet at the edge must be open. Each open row adds the neighbour again,
        // which does no harm, as the search below queues a room only while its distance is 99.
        if (x < kWorldWidth && open(x, y, r, kRoomColumns) && open(x + 1, y, r, 1)) neighbours.push_back((y - 1) * kWorldWidth + x);
        if (x > 1 && open(x, y, r, 1) && open(x - 1, y, r, kRoomColumns)) neighbours.push_back((y - 1) * kWorldWidth + x - 2);
      }
      for (int c = 1; c <= kRoomColumns; ++c) {
        if (y < kWorldHeight && open(x, y, kRoomRows, c) && open(x, y + 1, 1, c)) neighbours.push_back(y * kWorldWidth + x - 1);
        if (y > 1 && open(x, y, 1, c) && open(x, y - 1, kRoomRows, c)) neighbours.push_back((y - 2) * kWorldWidth + x - 1);
      }
    }
  // 99 stands for a room not yet reached and for one without a way, so real distances must stay
  // below it.
  distance_.assign(kRoomCount, std::vector<int>(kRoomCount, 99));
  for (int from = 0; from < kRoomCount; ++from) {
    std::vector<int>& distances = distance_[static_cast<std::size_t>(from)];
    std::deque<int> waiting{from};
    distances[static_cast<std::size_t>(from)] = 0;
    while (!waiting.empty()) {
      const int at = waiting.front();
      waiting.pop_front();
      for (int room : next[static_cast<std::size_t>(at)])
        if (distances[static_cast<std::size_t>(room)] == 99) {
          distances[static_cast<std::size_t>(room)] = distances[static_cast<std::size_t>(at)] + 1;
          waiting.push_back(room);
        }
    }
  }
  for (int y = 1; y <= kWorldHeight; ++y)
    for (int x = 1; x <= kWorldWidth; ++x) {
      if (isPlayRoom(x, y)) playRooms_.push_back({x, y});
      for (int r = 1; r <= kRoomRows; ++r)
        for (int c = 1; c <= kRoomColumns; ++c) {
          const char tile = world.row(x, y, r)[static_cast<std::size_t>(c - 1)];
          // Items are gathered from every room, not just the rooms of play.
          if (std::string("468ADFE!").find(tile) != std::string::npos) specials_.push_back({tile, x, y, r, c});
        }
    }
}

int RoomGraph::distance(long ax, long ay, long bx, long by) const {
  auto from = static_cast<std::size_t>((ay - 1) * kWorldWidth + (ax - 1));
  auto to = static_cast<std::size_t>((by - 1) * kWorldWidth + (bx - 1));
  if (from >= distance_.size() || to >= distance_.size()) return 99;
  // The order of the two rooms does not matter, since an opening is tested alike from both sides.
  return distance_[from][to];
}

}  // namespace tamrik::solver
