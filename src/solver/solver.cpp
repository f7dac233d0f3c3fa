// SPDX-License-Identifier: GPL-2.0-or-later
// The solver's plan: a best-first search over the steps of a game (a room
// entered, an item taken, the chest), each step found by the search over the
// keys of every frame. It wins the game first; for the report and the tour it
// then goes on from every step it made into the rooms and to the items no
// game of it reached. What the reach of the world leaves out is "no".
#include "solver/solver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "world/legend.h"
#include "pc/numeric.h"
#include "solver/frame_keys.h"
#include "solver/key_script.h"
#include "solver/reach.h"
#include "solver/room_graph.h"
#include "solver/search.h"
#include "solver/state.h"
#include "solver/state_hash.h"
#include "solver/state_pool.h"
#include "solver/version_tables.h"

namespace tamrik {

namespace {

using namespace solver;

// Items the plan goes for one by one: each opens a way (a key its doors, the
// spring the high ledges, the gem the barrier).
bool opensAWay(TileChar tile) { return isKey(tile) || tile == Tile::Spring || tile == Tile::Gem; }

std::size_t roomIndex(long x, long y) { return static_cast<std::size_t>((y - 1) * kWorldWidth + (x - 1)); }

// States kept by one search for a coin at most: coins are taken while they come cheap.
constexpr std::size_t kCoinLimit = 30000;
// A search made again with the whole bound of states ranks as if its goal
// were this many rooms further.
constexpr double kRetryRooms = 1.5;
// Steps kept at most in a room come into from the same room, with the same
// doors open, the same jump and the same points while they count.
constexpr int kMostAtAPlace = 3;
// Searches with the whole bound that found no way to an item (the chest, a
// key, a spring, a gem) before the plan stops going for it: an item walled
// in within a room it can enter would otherwise take every search the plan
// has left, each of the whole bound.
constexpr int kMostTriesForAnItem = 2;

// A state the plan reached, and how: a room entered, an item taken, the chest.
struct Step {
  State state;
  std::int32_t parent;
  std::vector<std::uint8_t> actions;  // the keys of each frame from the parent's state
  std::uint64_t frames;               // frames from the start of the game
  bool won;
  std::uint64_t wonTick;
  int opened;  // keys, springs and gems taken
  std::shared_ptr<const Reach> reach;  // the reach from here, once asked for
};

// A search the plan may make from a step.
struct Task {
  enum Kind : std::uint8_t { Enter, CoinsThenEnter, Coins, Take, Win } kind;
  std::uint32_t step;
  int x, y, row, column;  // the room to enter, or the room and cell of the item
  int level;              // 0: the first, smaller bound of states; 1: the whole bound
  std::array<double, 6> rank;
  std::uint64_t order;
};
struct Later {
  bool operator()(const Task& a, const Task& b) const { return a.rank != b.rank ? a.rank > b.rank : a.order > b.order; }
};

class Solver {
 public:
  Solver(const WorldData& world, const SolveOptions& options)
      : options_(options), world_(world),
        threads_(solverThreads(options.threads, std::thread::hardware_concurrency())),
        main_(world, options.seed, tables_, threads_), hasher_(world, tables_), search_(tables_, hasher_), graph_(world),
        started_(std::chrono::steady_clock::now()) {
    start_ = main_.player.capture();
    main_.cancel = options.cancel;
    for (const Special& special : graph_.specials())
      if (opensAWay(special.tile)) ++openers_;
  }

  SolveResult run(bool withReport) {
    SolveResult result;
    const Reach reach = reachOf(start_);
    bool chestInReach = false;
    for (const Special& special : graph_.specials())
      if (special.tile == Tile::Treasure && reach.room(special.x, special.y)) chestInReach = true;
    addStep(-1, start_, {}, false, 0);
    if (!chestInReach) log("no way through the openings, doors and keys leads to the chest");
    // Without the chest the plan still goes for the keys, springs and gems
    // in its order: what lies behind them is found from there.
    chestOutOfReach_ = !chestInReach;
    if (chestInReach || withReport || options_.tour) {
      for (std::uint32_t i = 0; i < steps_.size(); ++i) pushWinTasks(i);
      planToWin();
    }
    result.won = winner_.has_value();
    result.provenNotWinnable = !chestInReach;
    if (!result.won) result.whyNot = chestInReach ? "not found " + boundNamed() : "proven: no way leads to the chest";
    const std::uint32_t shown = winner_ ? *winner_ : furthest();
    const std::vector<Node> path = replay(shown);
    result.frames = path.size();
    result.finalScore = steps_[shown].state.game.score;
    result.script = writeScript(path, result.won, steps_[shown].wonTick);
    if (withReport || options_.tour) {
      explore(reach, !withReport);
      if (withReport) report(reach, result);
      if (options_.tour) result.script = tour(path, result.won, steps_[shown].wonTick);
    }
    return result;
  }

 private:
  void log(const std::string& line) const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%7.2f s  ", seconds);
    if (options_.log) *options_.log << stamp << line << '\n' << std::flush;
    if (options_.progress) options_.progress(line);
  }
  bool cancelled() const { return options_.cancel && options_.cancel->load(); }
  static long roomXOf(const State& state) { return roundHalfEven(state.game.roomX); }
  static long roomYOf(const State& state) { return roundHalfEven(state.game.roomY); }
  std::string roomName(long x, long y) const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

  CellAt cellsOf(const State& state) const {
    return [this, &state](int x, int y, int row, int column) { return tables_.cellOf(state, x, y, row, column); };
  }
  bool opened(const State& state, TileChar tile) const {
    return tables_.flags[state.flags].flags.of(tile) == TileClass::Open;
  }
  ReachStart startOf(const State& state, bool grow) const {
    ReachStart start;
    start.roomX = static_cast<int>(roomXOf(state));
    start.roomY = static_cast<int>(roomYOf(state));
    for (std::size_t i = 0; i < kKeysAndDoors.size(); ++i) start.doorsOpen[i] = opened(state, kKeysAndDoors[i].door);
    start.barrierOpen = opened(state, Tile::Barrier) || state.game.score >= kBarrierScore;
    start.score = state.game.score;
    start.lives = state.game.lives;
    start.grow = grow;
    return start;
  }
  Reach reachOf(const State& state, bool grow = true) const { return Reach(cellsOf(state), startOf(state, grow)); }
  const Reach& reachAt(std::uint32_t index) {
    if (!steps_[index].reach) steps_[index].reach = std::make_shared<const Reach>(reachOf(steps_[index].state));
    return *steps_[index].reach;
  }
  // Whether the special item is still where the world put it.
  bool present(const State& state, const Special& special) const {
    return tables_.cellOf(state, special.x, special.y, special.row, special.column) == special.tile;
  }
  bool takenIn(const State& state, const Special& special) const {
    return tables_.cellOf(state, special.x, special.y, special.row, special.column) == Tile::Empty;
  }
  // Whether a door class or the barrier lets the figure through now.
  std::function<bool(TileChar)> openNow(const State& state) const {
    return [this, &state](TileChar tile) { return tables_.flags[state.flags].flags.of(tile) == TileClass::Open; };
  }
  // The points the game still needs for the barrier, counting every gem it may take as taken.
  bool needsPoints(const State& state, const Reach& reach) const {
    if (opened(state, Tile::Barrier) || state.game.score >= kBarrierScore || !reach.barrier()) return false;
    double gems = 0;
    for (const Special& special : graph_.specials())
      if (special.tile == Tile::Gem && present(state, special) && reach.room(special.x, special.y)) gems += pointsOf(Tile::Gem);
    return state.game.score + gems < kBarrierScore;
  }
  bool pointsIn(const State& state, long x, long y) const {
    for (int r = 1; r <= kRoomRows; ++r)
      for (int c = 1; c <= kRoomColumns; ++c)
        if (pointsOf(tables_.cellOf(state, static_cast<int>(x), static_cast<int>(y), r, c)) > 0) return true;
    return false;
  }

  // A step found: kept unless a step kept before is the same game state with
  // at least its points and its energy.
  std::optional<std::uint32_t> addStep(std::int32_t parent, const State& state, std::vector<std::uint8_t> actions,
                                       bool won, std::uint64_t wonTick) {
    auto reach = std::make_shared<const Reach>(reachOf(state));
    // Points count only while the barrier needs them.
    const double points = needsPoints(state, *reach) ? state.game.score : kBarrierScore;
    auto& kept = seen_[hasher_.hash(state) ^ (won ? 0x9E3779B97F4A7C15ull : 0)];
    for (const auto& [score, energy] : kept)
      if (score >= points && energy >= state.game.energy) return std::nullopt;
    // A room entered from the same side with the same doors open and the
    // same jump is kept a few times only, however it was reached.
    const State* before = parent >= 0 ? &steps_[static_cast<std::size_t>(parent)].state : nullptr;
    const Place place{roomXOf(state), roomYOf(state), before ? roomXOf(*before) : 0, before ? roomYOf(*before) : 0,
                      state.flags, state.game.jumpHeight, points};
    if (!won && ++places_[place] > kMostAtAPlace) return std::nullopt;
    kept.push_back({points, state.game.energy});
    int openedCount = 0;
    for (const Special& special : graph_.specials())
      if (opensAWay(special.tile) && !present(state, special)) ++openedCount;
    const std::uint64_t frames = (parent >= 0 ? steps_[static_cast<std::size_t>(parent)].frames : 0) + actions.size();
    steps_.push_back(Step{state, parent, std::move(actions), frames, won, wonTick, openedCount, std::move(reach)});
    const auto index = static_cast<std::uint32_t>(steps_.size() - 1);
    const long x = roomXOf(state), y = roomYOf(state);
    if (isPlayRoom(static_cast<int>(x), static_cast<int>(y)) && !roomShown_.count({x, y})) {
      roomShown_[{x, y}] = index;
      ++epoch_;
    }
    for (std::size_t i = 0; i < graph_.specials().size(); ++i) {
      const Special& special = graph_.specials()[i];
      if (itemShown_.count(i)) continue;
      if (special.tile == Tile::Treasure ? won : takenIn(state, special)) {
        itemShown_[i] = index;
        ++epoch_;
      }
    }
    return index;
  }

  // The frames of the game to a step, played again from the start: the same frames.
  std::vector<Node> replay(std::uint32_t index) {
    std::vector<std::uint32_t> chain;
    for (std::int32_t at = static_cast<std::int32_t>(index); at >= 0; at = steps_[static_cast<std::size_t>(at)].parent)
      chain.push_back(static_cast<std::uint32_t>(at));
    std::reverse(chain.begin(), chain.end());
    std::vector<Node> path;
    State state = start_;
    for (std::uint32_t at : chain)
      for (std::uint8_t action : steps_[at].actions) {
        bool won = false;
        std::uint64_t tick = 0;
        auto stepped = main_.player.step(state, action, static_cast<std::int64_t>(path.size()) - 1, won, tick);
        if (!stepped) throw std::logic_error("a game of the plan does not play again");
        path.push_back(*stepped);
        state = stepped->state;
      }
    return path;
  }

  std::uint32_t furthest() const {
    std::uint32_t best = 0;
    for (std::uint32_t i = 1; i < steps_.size(); ++i) {
      const Step& a = steps_[i];
      const Step& b = steps_[best];
      if (std::tuple(a.opened, a.state.game.score, -static_cast<double>(a.frames)) >
          std::tuple(b.opened, b.state.game.score, -static_cast<double>(b.frames)))
        best = i;
    }
    return best;
  }

  std::string boundNamed() const {
    if (cancelled()) return "(the search was stopped)";
    if (searches_ >= options_.searchLimit)
      return "(the plan stopped at its bound of " + std::to_string(options_.searchLimit) + " searches)";
    if (boundHit_) return "(a search stopped at its bound of " + std::to_string(options_.nodeLimit) + " states)";
    return "(every search ended without a way; a search follows no frame that loses a life)";
  }

  using TaskKey = std::tuple<std::uint32_t, int, int, int, int, int>;
  static TaskKey keyOf(const Task& task) {
    return {task.step, static_cast<int>(task.kind), task.x, task.y, task.row, task.column};
  }
  // A search waits for its turn, unless it was made already; one stopped by
  // the smaller bound waits to be made again with the whole one.
  void push(Task task) {
    const TaskKey key = keyOf(task);
    // A way out that searches did not find before counts as further too.
    if (task.kind == Task::Enter || task.kind == Task::CoinsThenEnter) {
      const State& from = steps_[task.step].state;
      const auto failed = failures_.find(wayOf(from, task));
      if (failed != failures_.end()) task.rank[rankOfRooms_] += kRetryRooms * failed->second;
    }
    if (retry_.count(key)) {
      // Once a search with the whole bound found no way from one room into
      // the next with the same jump, that way is not searched with it again.
      if ((task.kind == Task::Enter || task.kind == Task::CoinsThenEnter) &&
          beyondBound_.count(roughWayOf(steps_[task.step].state, task)))
        return;
      if (task.level == 0) task.rank[rankOfRooms_] += kRetryRooms;
      task.level = 1;
    } else if (done_.count(key)) {
      return;
    }
    task.order = order_++;
    tasks_.push(task);
  }

  // The searches from a step on the way to the chest: the chest in its room,
  // each key, spring and gem there, each room next to it, with coins first
  // while the barrier needs points. Best first: the chest open to the figure
  // (by the rooms' openings); more keys, springs and gems; fewer rooms to
  // the next of them (a search made again with more states counts further);
  // more points while the barrier needs them; fewer frames.
  void pushWinTasks(std::uint32_t index) {
    const State state = steps_[index].state;
    if (steps_[index].won) return;
    const long x = roomXOf(state), y = roomYOf(state);
    const Reach& reach = reachAt(index);
    std::array<bool, kRoomCount> chests{}, openers{}, points{};
    bool anyChest = false, anyOpener = false;
    for (std::size_t i = 0; i < graph_.specials().size(); ++i) {
      const Special& special = graph_.specials()[i];
      if (!present(state, special) || !reach.room(special.x, special.y) || givenUp(i)) continue;
      if (special.tile == Tile::Treasure) chests[roomIndex(special.x, special.y)] = anyChest = true;
      if (opensAWay(special.tile)) openers[roomIndex(special.x, special.y)] = anyOpener = true;
    }
    // The chest out of reach from here: no way on to it; where it is out of
    // reach of every game, on to what opens ways while there is any.
    if (!anyChest && !(chestOutOfReach_ && anyOpener)) return;
    const Reach now = reachOf(state, false);
    bool chestOpen = false;
    for (std::size_t i = 0; i < chests.size(); ++i)
      if (chests[i] && now.room(static_cast<int>(i % kWorldWidth) + 1, static_cast<int>(i / kWorldWidth) + 1)) chestOpen = true;
    const bool coins = needsPoints(state, reach);
    std::array<bool, kRoomCount> targets = chests;
    if (!chestOpen && anyOpener) {
      targets = openers;
    } else if (!chestOpen && coins) {
      for (int ry = 1; ry <= kWorldHeight; ++ry)
        for (int rx = 1; rx <= kWorldWidth; ++rx)
          if (reach.room(rx, ry) && pointsIn(state, rx, ry)) points[roomIndex(rx, ry)] = true;
      targets = points;
    }
    const std::array<int, kRoomCount> steps = reach.stepsTo(targets);
    const double stage = chestOpen ? 0 : 1, opened = -steps_[index].opened;
    const double score = coins ? -state.game.score : 0, frames = static_cast<double>(steps_[index].frames);
    for (std::size_t i = 0; i < graph_.specials().size(); ++i) {
      const Special& special = graph_.specials()[i];
      if (special.x != x || special.y != y || !present(state, special) || givenUp(i)) continue;
      if (special.tile == Tile::Treasure)
        push({Task::Win, index, special.x, special.y, special.row, special.column, 0, {stage, opened, -2, 0, frames, 0}, 0});
      else if (opensAWay(special.tile))
        push({Task::Take, index, special.x, special.y, special.row, special.column, 0,
              {stage, opened - 1, -1, score, frames, 0}, 0});
    }
    const bool coinsHere = coins && pointsIn(state, x, y);
    // Coins where no way leads on: the room's coins, then what opens.
    if (coinsHere && steps[roomIndex(x, y)] >= 0)
      push({Task::Coins, index, static_cast<int>(x), static_cast<int>(y), 0, 0, 0,
            {stage, opened, static_cast<double>(steps[roomIndex(x, y)]), score - 1, frames, 0}, 0});
    forEachWayOut(state, steps, [&](int nx, int ny, int to) {
      push({Task::Enter, index, nx, ny, 0, 0, 0, {stage, opened, static_cast<double>(to), score, frames, 0}, 0});
      if (coinsHere)
        push({Task::CoinsThenEnter, index, nx, ny, 0, 0, 0, {stage, opened, static_cast<double>(to), score - 1, frames, 0}, 0});
    });
  }

  // The searches from a step toward what no game of the plan has shown yet:
  // the items not taken and the rooms not entered. Best first: more keys,
  // springs and gems taken (they open the ways) when keys go first; fewer
  // rooms to the nearest (when keys go first, to the nearest key, spring or
  // gem not taken while there is one); fewer frames.
  void pushExploreTasks(std::uint32_t index, bool roomsOnly) {
    if (steps_[index].won) return;
    const State state = steps_[index].state;
    const long x = roomXOf(state), y = roomYOf(state);
    const Reach& reach = reachAt(index);
    std::array<bool, kRoomCount> targets = wanted(roomsOnly);
    if (keysFirst_) {
      // Toward the nearest key, spring or gem not taken, while there is one.
      std::array<bool, kRoomCount> openers{};
      bool any = false;
      for (std::size_t i = 0; i < graph_.specials().size(); ++i) {
        const Special& special = graph_.specials()[i];
        if (opensAWay(special.tile) && present(state, special) && reach.room(special.x, special.y) && !givenUp(i))
          openers[roomIndex(special.x, special.y)] = any = true;
      }
      if (any) targets = openers;
    }
    const std::array<int, kRoomCount> steps = reach.stepsTo(targets);
    const double frames = static_cast<double>(steps_[index].frames);
    const int here = steps[roomIndex(x, y)];
    if (here < 0) return;
    const double opened = keysFirst_ ? -steps_[index].opened : 0;
    for (std::size_t i = 0; i < graph_.specials().size(); ++i) {
      const Special& special = graph_.specials()[i];
      if (special.x != x || special.y != y || !present(state, special) || givenUp(i)) continue;
      const bool shown = itemShown_.count(i) != 0;
      if (special.tile == Tile::Treasure) {
        if (!shown && !roomsOnly)
          push({Task::Win, index, special.x, special.y, special.row, special.column, 0, {opened, -1, frames}, 0});
      } else if (opensAWay(special.tile)) {
        push({Task::Take, index, special.x, special.y, special.row, special.column, 0,
              {opened - 1, shown && !keysFirst_ ? here + 0.5 : -1, frames}, 0});
      } else {
        push({Task::Take, index, special.x, special.y, special.row, special.column, 0,
              {opened, shown || roomsOnly ? here + 0.5 : -1, frames}, 0});
      }
    }
    const bool coins = needsPoints(state, reach) && pointsIn(state, x, y);
    forEachWayOut(state, steps, [&](int nx, int ny, int to) {
      push({Task::Enter, index, nx, ny, 0, 0, 0, {opened, static_cast<double>(to), frames}, 0});
      if (coins) push({Task::CoinsThenEnter, index, nx, ny, 0, 0, 0, {opened, to + 0.25, frames}, 0});
    });
  }

  // The rooms next to the room of `state` that an edge open now leads into,
  // each with the rooms from there to the nearest target (`steps`), where one leads.
  template <typename Fn>
  void forEachWayOut(const State& state, const std::array<int, kRoomCount>& steps, Fn&& fn) const {
    const long x = roomXOf(state), y = roomYOf(state);
    for (const auto& [dx, dy] : kSides) {
      const long nx = x + dx, ny = y + dy;
      if (nx < 1 || nx > kWorldWidth || ny < 1 || ny > kWorldHeight) continue;
      if (!edgeOpens(cellsOf(state), static_cast<int>(x), static_cast<int>(y), dx, dy, openNow(state))) continue;
      const int to = steps[roomIndex(nx, ny)];
      if (to >= 0) fn(static_cast<int>(nx), static_cast<int>(ny), to);
    }
  }

  // The rooms that hold what no game has shown yet.
  std::array<bool, kRoomCount> wanted(bool roomsOnly) const {
    std::array<bool, kRoomCount> out{};
    for (auto [x, y] : graph_.playRooms())
      if (initialReach_->room(x, y) && !roomShown_.count({x, y})) out[roomIndex(x, y)] = true;
    if (!roomsOnly)
      for (std::size_t i = 0; i < graph_.specials().size(); ++i) {
        const Special& special = graph_.specials()[i];
        if (initialReach_->room(special.x, special.y) && !itemShown_.count(i) && !givenUp(i))
          out[roomIndex(special.x, special.y)] = true;
      }
    return out;
  }
  bool anythingWanted(bool roomsOnly) const {
    const auto rooms = wanted(roomsOnly);
    return std::find(rooms.begin(), rooms.end(), true) != rooms.end();
  }

  // Makes one search of the plan; the step it found, if one.
  std::optional<std::uint32_t> perform(const Task& task) {
    const Step& from = steps_[task.step];
    State now = from.state;
    const std::uint64_t fromFrames = from.frames;
    std::vector<std::uint8_t> actions;
    const KeptRoom keepTo = std::pair<long, long>{roomXOf(now), roomYOf(now)};
    const std::size_t limit = task.level == 0 ? std::max<std::size_t>(1, options_.nodeLimit / 5) : options_.nodeLimit;
    bool won = false;
    std::uint64_t wonTick = 0;
    auto append = [&](const std::vector<Node>& way) {
      for (const Node& node : way) actions.push_back(static_cast<std::uint8_t>(node.action));
      now = way.back().state;
    };
    if (task.kind == Task::CoinsThenEnter || task.kind == Task::Coins) {
      const Reach reach = reachOf(now);
      while (needsPoints(now, reach) && !cancelled()) {
        bool stepWon = false;
        std::uint64_t tick = 0;
        auto way = search_.find(main_, now, Goal{Goal::Progress}, keepTo, std::min(kCoinLimit, limit), stepWon, tick);
        ++searches_;
        if (!way) break;
        append(*way);
      }
    }
    Goal goal{Goal::EnterRoom, task.x, task.y};
    if (task.kind == Task::Take) goal = Goal{Goal::TakeCell, task.x, task.y, task.row, task.column};
    if (task.kind == Task::Win) goal = Goal{Goal::Win};
    std::optional<std::vector<Node>> way;
    if (task.kind != Task::Coins) {
      way = search_.find(main_, now, goal, keepTo, limit, won, wonTick);
      ++searches_;
    } else if (!actions.empty()) {
      way = std::vector<Node>{};
    }
    const std::string what = task.kind == Task::Win    ? "the chest"
                             : task.kind == Task::Coins ? std::string("coins")
                             : task.kind == Task::Take ? std::string("\"") + static_cast<char>(world_.row(task.x, task.y, task.row)[static_cast<std::size_t>(task.column - 1)]) + "\" at row " + std::to_string(task.row) + " column " + std::to_string(task.column)
                                                       : "room " + roomName(task.x, task.y) + (task.kind == Task::CoinsThenEnter ? " after the coins" : "");
    const TaskKey key = keyOf(task);
    done_.insert(key);
    retry_.erase(key);
    if (!way) {
      log("room " + roomName(keepTo->first, keepTo->second) + ": " + what + " not found from frame " +
          std::to_string(fromFrames) + " within " + std::to_string(main_.lastNodes) + " states" +
          (main_.exhausted ? " (all it can reach)" : ""));
      if (task.kind == Task::Enter || task.kind == Task::CoinsThenEnter)
        ++failures_[wayOf(steps_[task.step].state, task)];
      if (!main_.exhausted && !cancelled() && task.kind != Task::Coins) {
        if (task.level == 0) {
          retry_.insert(key);
          push(task);
        } else {
          boundHit_ = true;
          if (task.kind == Task::Enter || task.kind == Task::CoinsThenEnter)
            beyondBound_.insert(roughWayOf(steps_[task.step].state, task));
          if ((task.kind == Task::Take || task.kind == Task::Win) &&
              ++itemFailures_[{task.x, task.y, task.row, task.column}] == kMostTriesForAnItem)
            log("room " + roomName(task.x, task.y) + ": " + what + " given up after " +
                std::to_string(kMostTriesForAnItem) + " searches of " + std::to_string(options_.nodeLimit) + " states");
        }
      }
      return std::nullopt;
    }
    if (!way->empty()) append(*way);
    const auto made = addStep(static_cast<std::int32_t>(task.step), now, std::move(actions), won, wonTick);
    if (made)
      log("room " + roomName(roomXOf(steps_[task.step].state), roomYOf(steps_[task.step].state)) + ": " + what +
          " at frame " + std::to_string(steps_[*made].frames) + " (from frame " + std::to_string(fromFrames) +
          "), score " + formatNumber(now.game.score) + " energy " + formatNumber(now.game.energy) + " (" +
          std::to_string(main_.lastNodes) + " states)");
    return made;
  }

  bool stop() const { return cancelled() || searches_ >= options_.searchLimit; }

  // Best first toward the chest; where no game can reach it, until a game
  // has taken every key, spring and gem it can.
  void planToWin() {
    rankOfRooms_ = 2;
    while (!tasks_.empty() && !stop()) {
      if (!chestOutOfReach_ && chestGivenUp()) return;
      const Task task = tasks_.top();
      tasks_.pop();
      if ((task.kind == Task::Take || task.kind == Task::Win) && givenUp(task.x, task.y, task.row, task.column)) continue;
      const auto made = perform(task);
      if (!made) continue;
      if (steps_[*made].won) {
        winner_ = *made;
        return;
      }
      if (chestOutOfReach_ && !opensMore(*made)) return;
      pushWinTasks(*made);
    }
  }
  // Whether a step leaves a key, spring or gem in reach that the plan still goes for.
  bool opensMore(std::uint32_t index) {
    const State& state = steps_[index].state;
    const Reach& reach = reachAt(index);
    for (std::size_t i = 0; i < graph_.specials().size(); ++i) {
      const Special& special = graph_.specials()[i];
      if (opensAWay(special.tile) && present(state, special) && reach.room(special.x, special.y) && !givenUp(i)) return true;
    }
    return false;
  }
  bool givenUp(int x, int y, int row, int column) const {
    const auto it = itemFailures_.find({x, y, row, column});
    return it != itemFailures_.end() && it->second >= kMostTriesForAnItem;
  }
  bool givenUp(std::size_t special) const {
    const Special& s = graph_.specials()[special];
    return givenUp(s.x, s.y, s.row, s.column);
  }
  bool chestGivenUp() const {
    for (std::size_t i = 0; i < graph_.specials().size(); ++i)
      if (graph_.specials()[i].tile == Tile::Treasure && !givenUp(i)) return false;
    return true;
  }

  // Goes on from every step made toward the rooms and items no game has
  // shown, until none is left or the bounds stop it; the order is made anew
  // whenever something new was shown.
  void explore(const Reach& reach, bool roomsOnly) {
    initialReach_ = &reach;
    rankOfRooms_ = 1;
    // Half the searches left go nearest first, the rest keys first.
    for (const bool keysFirst : {false, true}) {
      keysFirst_ = keysFirst;
      if (keysFirst && anythingWanted(roomsOnly) && !stop())
        log("after " + std::to_string(searches_) + " searches: on from the steps with more keys, springs and gems");
      exploreUntil(roomsOnly, keysFirst ? options_.searchLimit : searches_ + (options_.searchLimit - searches_) / 2);
    }
  }
  void exploreUntil(bool roomsOnly, std::size_t searches) {
    std::uint64_t ordered = ~0ull;
    while (anythingWanted(roomsOnly) && !stop() && searches_ < searches) {
      if (ordered != epoch_) {
        // Every search not made yet from every step, ranked by what is wanted now.
        tasks_ = {};
        for (std::uint32_t i = 0; i < steps_.size(); ++i) pushExploreTasks(i, roomsOnly);
        ordered = epoch_;
      }
      if (tasks_.empty()) break;
      const Task task = tasks_.top();
      tasks_.pop();
      if (done_.count(keyOf(task)) && !(task.level == 1 && retry_.count(keyOf(task)))) continue;
      if (const auto step = perform(task)) pushExploreTasks(*step, roomsOnly);
    }
  }

  // One line for each room of play and each item, with its answer.
  void report(const Reach& reach, SolveResult& result) {
    const std::string notFound = "not found " + boundNamed();
    result.allReachable = true;
    auto answer = [&](const std::string& what, bool inReach, const std::uint32_t* shownBy, const std::string& name) {
      const Answer a = shownBy ? Answer::Yes : inReach ? Answer::NotFound : Answer::No;
      if (a != Answer::Yes) result.allReachable = false;
      result.report.push_back(what + (a == Answer::Yes ? "yes" : a == Answer::No ? "no" : notFound));
      result.answers.push_back(a);
      result.showNames.push_back(shownBy ? name : "");
      result.showScripts.push_back(shownBy ? showing(*shownBy) : "");
    };
    for (auto [x, y] : graph_.playRooms()) {
      const auto it = roomShown_.find({x, y});
      answer("room " + roomName(x, y) + " entered: ", reach.room(x, y), it != roomShown_.end() ? &it->second : nullptr,
             "room-" + std::to_string(x) + "-" + std::to_string(y) + ".txt");
    }
    for (std::size_t i = 0; i < graph_.specials().size(); ++i) {
      const Special& special = graph_.specials()[i];
      const auto it = itemShown_.find(i);
      answer(std::string("\"") + special.tile + "\" in room " + roomName(special.x, special.y) + " row " +
                 std::to_string(special.row) + " column " + std::to_string(special.column) + " taken: ",
             reach.room(special.x, special.y), it != itemShown_.end() ? &it->second : nullptr,
             "item-" + std::to_string(special.x) + "-" + std::to_string(special.y) + "-row" + std::to_string(special.row) +
                 "-column" + std::to_string(special.column) + ".txt");
    }
  }

  // The script of the game to a step, from start-up to the end of the program.
  std::string showing(std::uint32_t index) {
    const std::vector<Node> path = replay(index);
    const Step& step = steps_[index];
    std::string script = "# Tamrik: a game found by tamrik --solve.\n";
    if (path.empty()) return script + std::to_string(kNewGameTick) + " tap 1\n" + leaveShortGame({Node{start_, -1, 0, 0, 0}}, 0) +
                             std::to_string(start_.clock + 5) + " tap 4\n";
    script += shifted(writeScript(path, step.won, step.wonTick), 0);
    if (!step.won) script += leaveShortGame(path, 0) + std::to_string(path.back().state.clock + 5) + " tap 4\n";
    return script;
  }

  // One short game into each room of play the whole game does not enter,
  // left by the question; then the whole game.
  std::string tour(const std::vector<Node>& whole, bool won, std::uint64_t wonTick) {
    std::set<std::pair<long, long>> entered{{1, 1}};
    for (const Node& node : whole) entered.insert({roomXOf(node.state), roomYOf(node.state)});
    std::string script = "# Tamrik: a tour of every room of play, found by tamrik --solve --tour.\n";
    std::uint64_t offset = 0;  // ticks from the first new game to this one's
    for (auto [x, y] : graph_.playRooms()) {
      if (entered.count({x, y})) continue;
      const auto it = roomShown_.find({x, y});
      if (it == roomShown_.end()) {
        log("room " + roomName(x, y) + " not reached");
        continue;
      }
      const std::vector<Node> game = replay(it->second);
      for (const Node& node : game) entered.insert({roomXOf(node.state), roomYOf(node.state)});
      script += shifted(writeScript(game, false, 0), offset);
      script += leaveShortGame(game, offset);
      offset += game.back().state.clock + 5 - kNewGameTick;
      log("room " + roomName(x, y) + " entered in a game of " + std::to_string(game.size()) + " frames");
    }
    script += shifted(writeScript(whole, won, wonTick), offset);
    return script;
  }

  static constexpr std::pair<int, int> kSides[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

  SolveOptions options_;
  VersionTables tables_;
  const WorldData& world_;
  std::size_t threads_;
  Searcher main_;
  StateHasher hasher_;
  FrameSearch search_;
  RoomGraph graph_;
  State start_;
  std::chrono::steady_clock::time_point started_;
  int openers_ = 0;
  std::vector<Step> steps_;
  // For each game state found (but for points and energy), the points and
  // energy of the steps kept with it.
  std::unordered_map<std::uint64_t, std::vector<std::pair<double, double>>> seen_;
  std::priority_queue<Task, std::vector<Task>, Later> tasks_;
  std::uint64_t order_ = 0;
  std::size_t searches_ = 0;
  bool boundHit_ = false;
  std::optional<std::uint32_t> winner_;
  std::map<std::pair<long, long>, std::uint32_t> roomShown_;
  std::map<std::size_t, std::uint32_t> itemShown_;
  std::uint64_t epoch_ = 0;
  std::size_t rankOfRooms_ = 2;
  bool keysFirst_ = false;  // exploring: steps with more keys, springs and gems first  // where the rooms to go are in a rank
  const Reach* initialReach_ = nullptr;
  std::set<TaskKey> done_, retry_;
  // How often a search found no way from one room into the next, with the
  // same doors open and the same jump.
  using Way = std::tuple<long, long, int, int, std::uint32_t, Single>;
  static Way wayOf(const State& from, const Task& task) {
    return {roomXOf(from), roomYOf(from), task.x, task.y, from.flags, from.game.jumpHeight};
  }
  std::map<Way, int> failures_;
  // The same, whatever the doors: ways a search with the whole bound did not find.
  static Way roughWayOf(const State& from, const Task& task) {
    return {roomXOf(from), roomYOf(from), task.x, task.y, 0, from.game.jumpHeight};
  }
  std::set<Way> beyondBound_;
  // Searches with the whole bound that found no way to the item in a cell (room, row, column).
  std::map<std::tuple<int, int, int, int>, int> itemFailures_;
  bool chestOutOfReach_ = false;  // no game can reach the chest: the plan goes for what opens ways
  // Steps kept in each room by where they came from, the doors, the jump and the points.
  using Place = std::tuple<long, long, long, long, std::uint32_t, Single, double>;
  std::map<Place, int> places_;
};

}  // namespace

unsigned solverThreads(unsigned asked, unsigned cores) {
  static_assert(kMostSolverThreads <= StatePool::kMaxShares, "each thread of a search has a share of its pool");
  return std::min(asked != 0 ? asked : std::max(1u, cores), kMostSolverThreads);
}

SolveResult solveWorld(const WorldData& world, const SolveOptions& options, bool withReport) {
  // On the heap (its games hold the machine's screen pages): the program
  // runs on a small stack.
  const auto solver = std::make_unique<Solver>(world, options);
  return solver->run(withReport);
}

}  // namespace tamrik
