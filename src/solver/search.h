// SPDX-License-Identifier: GPL-2.0-or-later
// The search for a way to a goal: best first over the keys of every frame,
// with the game state hashed, on a game of its own and the threads that play
// frames for it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "solver/expansion.h"
#include "solver/frame_player.h"
#include "solver/frame_threads.h"
#include "solver/state.h"
#include "solver/state_hash.h"
#include "solver/state_pool.h"
#include "solver/version_tables.h"
#include "world/world_text.h"

namespace tamrik::solver {

// What a search goes for.
struct Goal {
  enum Kind { Progress, EnterRoom, TakeCell, Win } kind;
  int roomX = 0, roomY = 0, row = 0, column = 0;
};

// Where a search is going: cells of rooms.
struct Target {
  int x, y, row, column;
};
// A place in pixels across the whole grid of rooms.
struct Point {
  double x, y;
};

// The room a search is kept to, if any.
using KeptRoom = std::optional<std::pair<long, long>>;

// What a search looks for, from where.
struct SearchGoal {
  Goal goal;
  State start;
  std::vector<Point> targets;
  KeptRoom keepTo;  // the room the search is kept to
};

// What one search runs on: a game of its own and the threads that play
// frames for it, and what its last search found.
struct Searcher {
  Searcher(const WorldData& world, std::uint32_t seed, VersionTables& tables, std::size_t threads);
  FramePlayer player;
  std::unique_ptr<FrameThreads> frameThreads;  // none: the search plays every frame itself
  std::size_t lastNodes = 0;  // the states the last search kept
  bool exhausted = false;     // the last search that failed had seen every state it could reach
  const std::atomic<bool>* cancel = nullptr;  // set from elsewhere: the search stops, finding nothing
};

class FrameSearch {
 public:
  // Queued states waiting to be taken up at most: each holds its frames' states.
  static constexpr std::size_t kMostQueued = 8192;

  FrameSearch(const VersionTables& tables, const StateHasher& hasher) : tables_(tables), hasher_(hasher) {}

  // Best first over the keys of every frame from `start` until the goal
  // holds, keeping at most `limit` states, on `on`; the path of nodes from
  // the start, or nothing. `won`: whether its last frame won the game, at
  // `wonTick`. Several searches may run at once, each on a searcher of its own.
  std::optional<std::vector<Node>> find(Searcher& on, const State& start, const Goal& goal, const KeptRoom& keepTo,
                                        std::size_t limit, bool& won, std::uint64_t& wonTick) const;

  // Whether the frame from `from` to `to` reaches the goal.
  bool reached(const Goal& goal, const State& from, const State& to) const;
  // The cells a search for the goal goes to from `state`.
  std::vector<Target> targetsOf(const State& state, const Goal& goal) const;

  // Frames at least needed, roughly, to reach the nearest target: the figure
  // moves 2 pixels a frame sideways and 5 up or down, across rooms as within one.
  static double estimate(const State& state, const std::vector<Target>& targets);
  // The same with the points in the order of their x (pointsOf).
  static double estimate(const State& state, const std::vector<Point>& points);
  // Where targets lie, in pixels across the whole grid of rooms, in the order of their x.
  static std::vector<Point> pointsOf(const std::vector<Target>& targets);

 private:
  // Frame `frame` from `from` and what the search asks of it; on any
  // thread, with that thread's game.
  void playOutcome(FramePlayer& player, StatePool::Share& share, const State& from, const SearchGoal& searchGoal,
                   std::size_t frame, Expansion::Outcome& outcome) const;
  // The frames from `from` with every key the state allows, and what the
  // search asks of each.
  void expand(FramePlayer& player, StatePool::Share& share, const State& from, const SearchGoal& searchGoal,
              Expansion& expansion) const;

  const VersionTables& tables_;
  const StateHasher& hasher_;
};

}  // namespace tamrik::solver
