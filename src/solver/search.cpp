// SPDX-License-Identifier: GPL-2.0-or-later
// The search for a way to a goal: the goals and their estimates, the frames
// from a state with every key, and the best-first search over them.
#include "solver/search.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

#include "world/legend.h"
#include "pc/numeric.h"
#include "solver/frame_keys.h"
#include "solver/open_queue.h"
#include "solver/room_graph.h"
#include "solver/seen_states.h"

namespace tamrik::solver {

namespace {

// A search kept to one room drops every state that leaves it, but for
// the room it is going to.
bool keptIn(const Expansion::Outcome& outcome, const SearchGoal& searchGoal) {
  if (!searchGoal.keepTo) return true;
  const bool inside = outcome.roomX == searchGoal.keepTo->first && outcome.roomY == searchGoal.keepTo->second;
  const bool goingThere = searchGoal.goal.kind == Goal::EnterRoom && outcome.roomX == searchGoal.goal.roomX &&
                          outcome.roomY == searchGoal.goal.roomY;
  return inside || goingThere;
}

// Whether the figure stands where the next frame may take it into the
// next room: at 285 or more or at 5 or less across, 165 or more or 5 or
// less down. A guess only; the frame itself says.
bool atTheEdge(const State& state) {
  const GameState& game = state.game;
  return game.lifeLost == 0 && game.lives >= 0 &&
         (game.playerX >= 285 || game.playerX <= 5 || game.playerY >= 165 || game.playerY <= 5);
}

// How many frames a state has: one for each key it allows.
std::uint32_t framesFrom(const State& state) {
  if (state.game.lifeLost == 1) return 1;
  return state.game.onConveyor == 1 ? static_cast<std::uint32_t>(std::size(kConveyorActions))
                                    : static_cast<std::uint32_t>(std::size(kActions));
}

// A search kept to one room: when the frame without keys from a state at
// the edge leaves the room for one the search drops, every other key's
// frame would leave it too.
bool leavesForGood(bool atEdge, const SearchGoal& searchGoal, const Expansion& expansion) {
  return expansion.count > 1 && searchGoal.keepTo && expansion.outcomes[0].alive && atEdge &&
         !keptIn(expansion.outcomes[0], searchGoal);
}

// The same for frames played by several threads, once all are played.
// `atEdge`: whether the state they come from is at the edge of the room.
void settle(bool atEdge, const SearchGoal& searchGoal, Expansion& expansion, StatePool::Share& share) {
  if (!leavesForGood(atEdge, searchGoal, expansion)) return;
  for (std::size_t k = 0; k < expansion.count; ++k)
    if (expansion.outcomes[k].alive) {
      share.give(expansion.outcomes[k].place);
      expansion.outcomes[k].alive = false;
    }
}

}  // namespace

Searcher::Searcher(const WorldData& world, std::uint32_t seed, VersionTables& tables, std::size_t threads)
    : player(world, seed, tables) {
  if (threads > 1) frameThreads = std::make_unique<FrameThreads>(threads - 1, world, seed, tables);
  if (frameThreads && frameThreads->threads() == 0) frameThreads.reset();
}

bool FrameSearch::reached(const Goal& goal, const State& from, const State& to) const {
  switch (goal.kind) {
    case Goal::Progress:
      return to.game.score > from.game.score || to.game.jumpHeight != from.game.jumpHeight;
    case Goal::EnterRoom:
      return roundHalfEven(to.game.roomX) == goal.roomX && roundHalfEven(to.game.roomY) == goal.roomY;
    case Goal::TakeCell:
      return tables_.cellOf(to, goal.roomX, goal.roomY, goal.row, goal.column) == Tile::Empty;
    case Goal::Win:
      return false;
  }
  return false;
}

std::vector<Target> FrameSearch::targetsOf(const State& state, const Goal& goal) const {
  std::vector<Target> out;
  if (goal.kind == Goal::EnterRoom) {
    out.push_back({goal.roomX, goal.roomY, 9, 15});
  } else if (goal.kind == Goal::TakeCell) {
    out.push_back({goal.roomX, goal.roomY, goal.row, goal.column});
  } else {
    const std::string wanted = goal.kind == Goal::Win ? "E" : "O3+!F468AD";
    for (int y = 1; y <= kWorldHeight; ++y)
      for (int x = 1; x <= kWorldWidth; ++x)
        for (int r = 1; r <= kRoomRows; ++r)
          for (int c = 1; c <= kRoomColumns && isPlayRoom(x, y); ++c)
            if (wanted.find(tables_.cellOf(state, x, y, r, c)) != std::string::npos) out.push_back({x, y, r, c});
  }
  return out;
}

double FrameSearch::estimate(const State& state, const std::vector<Target>& targets) {
  return estimate(state, pointsOf(targets));
}

// Only the points nearer across than the best so far are looked at.
double FrameSearch::estimate(const State& state, const std::vector<Point>& points) {
  if (points.empty()) return 0;
  const double x = (state.game.roomX - 1) * 300.0 + state.game.playerX;
  const double y = (state.game.roomY - 1) * 180.0 + state.game.playerY;
  const auto at = std::lower_bound(points.begin(), points.end(), x, [](const Point& point, double across) { return point.x < across; });
  double best = 1e18;
  for (auto it = at; it != points.end() && (it->x - x) / 2.0 < best; ++it)
    best = std::min(best, std::max((it->x - x) / 2.0, std::abs(it->y - y) / 5.0));
  for (auto it = at; it != points.begin() && (x - (it - 1)->x) / 2.0 < best;) {
    --it;
    best = std::min(best, std::max((x - it->x) / 2.0, std::abs(it->y - y) / 5.0));
  }
  return best;
}

std::vector<Point> FrameSearch::pointsOf(const std::vector<Target>& targets) {
  std::vector<Point> out;
  for (const Target& target : targets)
    out.push_back({(target.x - 1) * 300.0 + (target.column - 1) * 10.0 - 4, (target.y - 1) * 180.0 + (target.row - 1) * 10.0});
  std::sort(out.begin(), out.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
  return out;
}

void FrameSearch::playOutcome(FramePlayer& player, StatePool::Share& share, const State& from,
                              const SearchGoal& searchGoal, std::size_t frame, Expansion::Outcome& outcome) const {
  const unsigned action =
      (from.game.onConveyor == 1 && from.game.lifeLost != 1 ? kConveyorActions : kActions)[frame];
  std::uint64_t wonTick = 0;
  auto stepped = player.step(from, action, 0, outcome.won, wonTick);
  outcome.alive = stepped.has_value();
  if (!outcome.alive) return;
  const State& after = stepped->state;
  outcome.action = static_cast<std::uint8_t>(action);
  outcome.energy = after.game.energy;
  outcome.roomX = static_cast<std::int32_t>(roundHalfEven(after.game.roomX));
  outcome.roomY = static_cast<std::int32_t>(roundHalfEven(after.game.roomY));
  outcome.hash = hasher_.hash(after);
  outcome.estimate = estimate(after, searchGoal.targets);
  outcome.reached = reached(searchGoal.goal, from, after);
  outcome.frames = static_cast<std::uint8_t>(framesFrom(after));
  outcome.edge = atTheEdge(after);
  outcome.place = share.put(after);
}

void FrameSearch::expand(FramePlayer& player, StatePool::Share& share, const State& from, const SearchGoal& searchGoal,
                         Expansion& expansion) const {
  expansion.count = framesFrom(from);
  for (std::size_t i = 0; i < expansion.count; ++i) {
    Expansion::Outcome& outcome = expansion.outcomes[i];
    playOutcome(player, share, from, searchGoal, i, outcome);
    if (i == 0 && leavesForGood(atTheEdge(from), searchGoal, expansion)) {
      share.give(outcome.place);
      for (std::size_t k = 0; k < expansion.count; ++k) expansion.outcomes[k].alive = false;
      return;
    }
  }
}

std::optional<std::vector<Node>> FrameSearch::find(Searcher& on, const State& start, const Goal& goal,
                                                   const KeptRoom& keepTo, std::size_t limit, bool& won,
                                                   std::uint64_t& wonTick) const {
  // What a node of the search keeps: where it came from, by which keys, and
  // its state while it waits to be taken up.
  struct Record {
    std::int32_t parent;
    std::uint32_t depth;
    std::uint32_t place;
    std::uint8_t action;
    std::uint8_t frames;  // how many frames it has
    bool edge;            // whether it is at the edge of the room
  };
  std::vector<Record> nodes;
  FramePlayer& player = on.player;
  FrameThreads* helpers = on.frameThreads.get();
  StatePool pool(helpers ? helpers->threads() + 1 : 1);
  StatePool::Share& share = pool.share(0);
  nodes.push_back({-1, 0, share.put(start), 0, static_cast<std::uint8_t>(framesFrom(start)), atTheEdge(start)});
  SeenStates seen;
  {
    Single energy = start.game.energy;
    seen.insert(hasher_.hash(start), energy);
  }
  const SearchGoal searchGoal{goal, start, pointsOf(targetsOf(start, goal)), keepTo};
  OpenQueue queue;
  queue.push({2 * estimate(start, searchGoal.targets), 0, 0});
  won = false;
  // However the search ends, the searcher tells how many states it kept.
  struct Stats {
    Searcher& searcher;
    std::vector<Record>& nodes;
    ~Stats() { searcher.lastNodes = nodes.size(); }
  } stats{on, nodes};
  const FrameThreads::Play playOn = [this, &searchGoal](FramePlayer& framePlayer, StatePool::Share& frameShare,
                                                        const State& from, std::size_t frame,
                                                        Expansion::Outcome& outcome) {
    playOutcome(framePlayer, frameShare, from, searchGoal, frame, outcome);
  };
  struct Ending {
    FrameThreads* helpers;
    ~Ending() {
      if (helpers) helpers->end();
    }
  } ending{helpers};
  if (helpers) helpers->begin(limit + 2, pool, playOn);
  const std::size_t lookAhead = helpers ? std::min<std::size_t>(4 * (helpers->threads() + 1), 64) : 0;
  Expansion local;
  // The path to node `at`, played again from the start: the same frames.
  auto pathTo = [&](std::int64_t at) {
    std::vector<unsigned> actions;
    for (std::int64_t back = at; back > 0; back = nodes[static_cast<std::size_t>(back)].parent)
      actions.push_back(nodes[static_cast<std::size_t>(back)].action);
    std::reverse(actions.begin(), actions.end());
    std::vector<Node> path;
    State state = start;
    for (unsigned action : actions) {
      bool stepWon = false;
      std::uint64_t stepTick = 0;
      auto stepped = player.step(state, action, static_cast<std::int64_t>(path.size()) - 1, stepWon, stepTick);
      if (!stepped) throw std::logic_error("a way of the search does not play again");
      path.push_back(*stepped);
      state = stepped->state;
      won = stepWon;
      wonTick = stepTick;
    }
    return path;
  };
  for (std::size_t taken = 0; !queue.empty(); ++taken) {
    if ((taken & 1023) == 0 && on.cancel && on.cancel->load()) {
      on.exhausted = false;
      return std::nullopt;
    }
    const std::int64_t at = queue.top().node & ~OpenQueue::kMark;
    queue.pop();
    const Record here = nodes[static_cast<std::size_t>(at)];
    const std::uint64_t depth = here.depth + 1;
    Expansion* played = nullptr;
    if (!helpers) {
      expand(player, share, pool[here.place], searchGoal, local);
    } else {
      // The good states near the top of the heap are queued for the
      // threads, as many as can wait.
      if (helpers->live() < kMostQueued) {
        bool any = false;
        queue.markTop(lookAhead, [&](std::uint32_t node) {
          const Record& record = nodes[node];
          helpers->queue(node, record.place, record.frames);
          any = true;
        });
        if (any) helpers->wake();
      }
      played = helpers->take(at, here.place, here.frames, player, share);
      settle(here.edge, searchGoal, *played, share);
    }
    struct Release {
      FrameThreads* helpers;
      Expansion* played;
      ~Release() {
        if (played) helpers->release(played);
      }
    } release{helpers, played};
    const Expansion& expansion = played ? *played : local;
    for (std::size_t i = 0; i < expansion.count; ++i)
      if (expansion.outcomes[i].alive) seen.prefetch(expansion.outcomes[i].hash);
    share.give(here.place);
    std::optional<std::vector<Node>> found;
    bool full = false;
    for (std::size_t i = 0; i < expansion.count && !found && !full; ++i) {
      const Expansion::Outcome& outcome = expansion.outcomes[i];
      if (!outcome.alive) continue;
      bool kept = false;
      // A state not kept as a node goes back to the pool.
      struct Keep {
        StatePool::Share& share;
        std::uint32_t place;
        bool& kept;
        ~Keep() {
          if (!kept) share.give(place);
        }
      } keep{share, outcome.place, kept};
      if (!keptIn(outcome, searchGoal)) continue;
      // A goal reached with the energy nearly spent is no way on, unless
      // the energy was that low already.
      const bool fit = outcome.energy >= 20 || outcome.energy >= start.game.energy;
      // Taking the chest ends the game: that is the goal only when it is the goal.
      if (outcome.won && goal.kind != Goal::Win) continue;
      if (outcome.won || (fit && outcome.reached)) {
        nodes.push_back({static_cast<std::int32_t>(at), static_cast<std::uint32_t>(depth), 0, outcome.action, 0, false});
        found = pathTo(static_cast<std::int64_t>(nodes.size() - 1));
        break;
      }
      Single energy = outcome.energy;
      if (!seen.insert(outcome.hash, energy)) {
        // `energy` is the one kept for the state.
        if (energy >= outcome.energy) continue;
        seen.update(outcome.hash, outcome.energy);
      }
      if (nodes.size() >= limit) {
        full = true;
        break;
      }
      // Energy spent on spikes counts as frames too, so that a way round them wins.
      const double cost =
          static_cast<double>(depth) + 2 * outcome.estimate + 6.0 * std::max<double>(0, start.game.energy - outcome.energy);
      kept = true;
      nodes.push_back({static_cast<std::int32_t>(at), static_cast<std::uint32_t>(depth), outcome.place, outcome.action,
                       outcome.frames, outcome.edge});
      static_assert(sizeof(Record) == 16);
      queue.push({cost, static_cast<std::uint32_t>(depth), static_cast<std::uint32_t>(nodes.size() - 1)});
    }
    if (found) return found;
    if (full) {
      on.exhausted = false;
      return std::nullopt;
    }
  }
  on.exhausted = true;
  return std::nullopt;
}

}  // namespace tamrik::solver
