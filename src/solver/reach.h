// SPDX-License-Identifier: GPL-2.0-or-later
// What a world lets the figure reach at most, whatever the frames do: the
// rooms through the openings at their edges, the doors their keys may open,
// the barrier the points may open. A room this leaves out can never be
// entered; one it lets in may still be out of the figure's reach.
#pragma once

#include <array>
#include <cstddef>
#include <functional>

#include "world/legend.h"
#include "world/world_text.h"

namespace tamrik::solver {

// The score at which the barrier opens.
inline constexpr double kBarrierScore = 23000;

// The points an item gives when it is taken; 0 for any other tile.
double pointsOf(TileChar tile);

// A cell of room (x, y) as the game holds it now.
using CellAt = std::function<TileChar(int x, int y, int row, int column)>;

// Where the reach is counted from: the room the figure is in, the doors and
// the barrier open already, the points won and the lives left.
struct ReachStart {
  int roomX = 1, roomY = 1;
  std::array<bool, kKeysAndDoors.size()> doorsOpen{};
  bool barrierOpen = false;
  double score = 0;
  double lives = 4;
  // Whether keys and points may open more doors and the barrier; without,
  // the reach of what is open now.
  bool grow = true;
};

// The rooms one room leads into: its four neighbours and the four rooms
// beside them across a corner.
inline constexpr std::size_t kWays = 8;

class Reach {
 public:
  Reach(const CellAt& cell, const ReachStart& start);

  bool room(int x, int y) const;
  // Whether the door of key pair `pair` (kKeysAndDoors) may open.
  bool door(std::size_t pair) const { return doors_[pair]; }
  bool barrier() const { return barrier_; }
  // The most points the game can ever have: every item that may be reached,
  // taken once in each life that may be lost in its room, and once more.
  double mostScore() const { return mostScore_; }
  // Rooms apart from every room to the nearest of `targets`, along the
  // openings the reach found; -1 where none leads.
  std::array<int, kRoomCount> stepsTo(const std::array<bool, kRoomCount>& targets) const;

 private:
  std::array<std::array<bool, kWays>, kRoomCount> ways_{};  // the openings out of each room
  std::array<bool, kRoomCount> rooms_{};
  std::array<bool, kKeysAndDoors.size()> doors_{};
  bool barrier_ = false;
  double mostScore_ = 0;
};

// Whether the figure may leave room (x, y) for the neighbour `dx`, `dy`
// (one of them 0) through a cell of the edge between them that is open now
// or opens by itself (a blinking block, a sinking block), with `open` telling
// the classes of the doors and the barrier now.
bool edgeOpens(const CellAt& cell, int x, int y, int dx, int dy, const std::function<bool(TileChar)>& open);

}  // namespace tamrik::solver
