// SPDX-License-Identifier: GPL-2.0-or-later
// The reach of a world: rooms joined by the cells of their edges that are
// open or may open, grown with every key and with the barrier until nothing
// more opens.
//
// The figure leaves a room only across an edge cell that lets it through: to
// the right the wall probe looks at column 30, to the left at column 1,
// falling out it needs the bottom row open under its feet, rising out the top
// row open over its head. It enters the next room wherever it left, whatever
// that room holds at its edge, so a way is kept for the room it leaves. Out
// at a corner (past the right limit and the top one in one frame) it crosses
// twice, into the room beside the neighbour; so a room open on two sides
// leads across its corner too.
#include "solver/reach.h"

#include <deque>

#include "world/rooms.h"
#include "world/world.h"

namespace tamrik::solver {

namespace {

constexpr int kDx[kWays] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int kDy[kWays] = {0, 0, 1, -1, 1, -1, 1, -1};

std::size_t indexOf(int x, int y) { return static_cast<std::size_t>((y - 1) * kWorldWidth + (x - 1)); }

// Whether a cell lets the figure through now or once it opens by itself: a
// blinking block blinks away, a sinking block sinks out of its cell.
template <typename Open>
bool mayPass(TileChar tile, const Open& open) {
  return tile == Tile::BlinkingBlock || tile == Tile::SinkingBlock || open(tile);
}

}  // namespace

double pointsOf(TileChar tile) {
  switch (tile) {
    case Tile::Energy: return 100;
    case Tile::Coin:
    case Tile::CoinSecondPhase: return 50;
    case Tile::Gem: return 20000;
    case Tile::Spring: return 125;
    case Tile::Disk: return 30;
    default: return isKey(tile) ? 25 : 0;
  }
}

bool edgeOpens(const CellAt& cell, int x, int y, int dx, int dy, const std::function<bool(TileChar)>& open) {
  auto lets = [&](int row, int column) { return mayPass(cell(x, y, row, column), open); };
  if (dx != 0) {
    const int column = dx > 0 ? kRoomColumns : 1;
    for (int r = 1; r <= kRoomRows; ++r)
      if (lets(r, column)) return true;
    return false;
  }
  const int row = dy > 0 ? kRoomRows : 1;
  for (int c = 1; c <= kRoomColumns; ++c)
    if (lets(row, c)) return true;
  return false;
}

Reach::Reach(const CellAt& cell, const ReachStart& start) : doors_(start.doorsOpen), barrier_(start.barrierOpen) {
  const TileFlags& flags = startFlags();
  // Rooms with a harmful tile: there a life may be lost, which puts back
  // what was taken in the room since it was last stored.
  std::array<bool, kRoomCount> harmful{};
  for (int y = 1; y <= kWorldHeight; ++y)
    for (int x = 1; x <= kWorldWidth; ++x)
      for (int r = 1; r <= kRoomRows; ++r)
        for (int c = 1; c <= kRoomColumns; ++c)
          if (flags.of(cell(x, y, r, c)) == TileClass::Harmful) harmful[indexOf(x, y)] = true;
  const double lives = start.lives > 0 ? start.lives : 0;
  for (bool grown = true; grown;) {
    grown = false;
    const auto open = [&](TileChar tile) {
      for (std::size_t i = 0; i < kKeysAndDoors.size(); ++i)
        if (tile == kKeysAndDoors[i].door) return doors_[i];
      if (tile == Tile::Barrier) return barrier_;
      return flags.of(tile) == TileClass::Open;
    };
    for (int y = 1; y <= kWorldHeight; ++y)
      for (int x = 1; x <= kWorldWidth; ++x) {
        std::array<bool, kWays>& ways = ways_[indexOf(x, y)];
        bool side[4];
        for (std::size_t w = 0; w < 4; ++w) {
          const int nx = x + kDx[w], ny = y + kDy[w];
          side[w] = nx >= 1 && nx <= kWorldWidth && ny >= 1 && ny <= kWorldHeight && edgeOpens(cell, x, y, kDx[w], kDy[w], open);
          ways[w] = side[w];
        }
        // Across a corner: out past a side limit and the top or bottom one
        // in the same frame, the probes at the corner all open: the three
        // cells of the top or bottom row nearest the corner, and of the side
        // column.
        auto corner = [&](int dx, int dy) {
          if (x + dx < 1 || x + dx > kWorldWidth || y + dy < 1 || y + dy > kWorldHeight) return false;
          const int column = dx > 0 ? kRoomColumns : 1, row = dy > 0 ? kRoomRows : 1;
          bool across = false, upDown = false;
          for (int i = 0; i < 3; ++i) {
            const int r = dy > 0 ? kRoomRows - i : 1 + i, c = dx > 0 ? kRoomColumns - i : 1 + i;
            across = across || mayPass(cell(x, y, r, column), open);
            upDown = upDown || mayPass(cell(x, y, row, c), open);
          }
          return across && upDown;
        };
        ways[4] = corner(1, 1);
        ways[5] = corner(1, -1);
        ways[6] = corner(-1, 1);
        ways[7] = corner(-1, -1);
      }
    rooms_.fill(false);
    std::deque<std::pair<int, int>> waiting{{start.roomX, start.roomY}};
    rooms_[indexOf(start.roomX, start.roomY)] = true;
    while (!waiting.empty()) {
      const auto [x, y] = waiting.front();
      waiting.pop_front();
      for (std::size_t w = 0; w < kWays; ++w) {
        if (!ways_[indexOf(x, y)][w]) continue;
        const int nx = x + kDx[w], ny = y + kDy[w];
        if (rooms_[indexOf(nx, ny)]) continue;
        rooms_[indexOf(nx, ny)] = true;
        waiting.push_back({nx, ny});
      }
    }
    mostScore_ = start.score;
    for (int y = 1; y <= kWorldHeight; ++y)
      for (int x = 1; x <= kWorldWidth; ++x) {
        if (!rooms_[indexOf(x, y)]) continue;
        const double times = 1 + (harmful[indexOf(x, y)] ? lives : 0);
        for (int r = 1; r <= kRoomRows; ++r)
          for (int c = 1; c <= kRoomColumns; ++c) {
            const TileChar tile = cell(x, y, r, c);
            mostScore_ += times * pointsOf(tile);
            for (std::size_t i = 0; i < kKeysAndDoors.size(); ++i)
              if (start.grow && tile == kKeysAndDoors[i].key && !doors_[i]) doors_[i] = grown = true;
          }
      }
    if (start.grow && !barrier_ && mostScore_ >= kBarrierScore) barrier_ = grown = true;
  }
}

bool Reach::room(int x, int y) const {
  return x >= 1 && x <= kWorldWidth && y >= 1 && y <= kWorldHeight && rooms_[indexOf(x, y)];
}

std::array<int, kRoomCount> Reach::stepsTo(const std::array<bool, kRoomCount>& targets) const {
  std::array<int, kRoomCount> steps;
  steps.fill(-1);
  std::deque<std::size_t> waiting;
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (targets[i]) {
      steps[i] = 0;
      waiting.push_back(i);
    }
  // Backwards along the ways: from each room reached to the rooms that lead into it.
  while (!waiting.empty()) {
    const std::size_t at = waiting.front();
    waiting.pop_front();
    const int x = static_cast<int>(at % kWorldWidth) + 1, y = static_cast<int>(at / kWorldWidth) + 1;
    for (std::size_t w = 0; w < kWays; ++w) {
      const int fromX = x - kDx[w], fromY = y - kDy[w];
      if (fromX < 1 || fromX > kWorldWidth || fromY < 1 || fromY > kWorldHeight) continue;
      const std::size_t from = indexOf(fromX, fromY);
      if (!ways_[from][w] || steps[from] >= 0) continue;
      steps[from] = steps[at] + 1;
      waiting.push_back(from);
    }
  }
  return steps;
}

}  // namespace tamrik::solver
