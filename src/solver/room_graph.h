// SPDX-License-Identifier: GPL-2.0-or-later
// The rooms of a world as the solver plans with them: how many rooms apart
// two rooms are by the openings between them, which rooms are rooms of play,
// and where the items the plan and the report look for lie.
#pragma once

#include <utility>
#include <vector>

#include "world/world_text.h"

namespace tamrik::solver {

// Whether room (x, y) is a room of play (the start room is one).
bool isPlayRoom(int x, int y);

// An item of the world that the plan and the report look for: a key, a
// disk, the spring, the gem, the chest.
struct Special {
  char tile;
  int x, y, row, column;
};

class RoomGraph {
 public:
  explicit RoomGraph(const WorldData& world);

  // How many rooms apart two rooms are, through openings at their edges;
  // 99 where there is no way, or a room is off the grid.
  int distance(long ax, long ay, long bx, long by) const;
  // The rooms of play, row by row.
  const std::vector<std::pair<int, int>>& playRooms() const { return playRooms_; }
  // The items of every room, row by row.
  const std::vector<Special>& specials() const { return specials_; }

 private:
  std::vector<std::vector<int>> distance_;
  std::vector<std::pair<int, int>> playRooms_;
  std::vector<Special> specials_;
};

}  // namespace tamrik::solver
