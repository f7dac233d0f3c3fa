// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/solver.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <set>
#include <sstream>
#include <tuple>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/keyboard.h"
#include "play/session.h"
#include "game/game.h"
#include "render/sprites.h"
#include "world/world.h"
#include "world/world_check.h"

namespace tamrik {

namespace {

// The menu of a replay waits from the end of the title (18 + 64 ticks); the
// new game is chosen one tick later, and the session starts then.
constexpr std::uint64_t kNewGameTick = 83;

// What the keys of one frame can be.
enum Key : unsigned { kLeft = 1, kRight = 2, kJump = 4, kSafeLeft = 8, kSafeRight = 16 };
// The safe jumps of keypad 7 and 9 are left out: a jump with an arrow held
// reaches every place a safe jump does and more, and leaving them out keeps the
// safe jump's count out of every state.
constexpr unsigned kActions[] = {0, kLeft, kRight, kJump, kLeft | kJump, kRight | kJump};
constexpr unsigned kConveyorActions[] = {0, kJump};

struct KeyName {
  unsigned bit;
  int scan;
  const char* name;
};
constexpr KeyName kKeyNames[] = {
    {kLeft, scan::kLeft, "left"}, {kRight, scan::kRight, "right"}, {kJump, scan::kSpace, "space"},
    {kSafeLeft, scan::kHome, "kp7"}, {kSafeRight, scan::kPgUp, "kp9"}};

struct Won {
  std::uint64_t tick;
};
struct Stuck {};

// The machine of the search: time moves only by the game's own delays; a slot
// screen is left with Esc; the closing room means the game is won.
class SolverHost : public Host {
 public:
  std::uint64_t clock = 0;
  bool slotScreen = false;
  std::uint64_t escTick = 0;

  std::uint64_t tick() const override { return clock; }
  void waitTicks(Pc&, std::uint64_t ticks) override { clock += ticks; }
  bool wantsFrames() const override { return false; }
  void emptyPoll(Pc& pc, std::uint64_t count) override {
    if (count % 1000 != 0) return;
    if (!slotScreen) throw Stuck{};
    // A replay jumps to the next event, one tick later: Esc typed there.
    clock += 1;
    escTick = clock;
    slotScreen = false;
    pc.keyboard.keyDown(scan::kEsc, "\x1b");
  }
  void reached(Pc&, const TraceLine& line) override {
    const std::string e = line.get("event");
    if (e == "\"saveScreen\"") slotScreen = true;
    else if (e == "\"closingRoom\"") throw Won{clock};
    else if (e == "\"gameOver\"" || e == "\"question\"" || e == "\"pause\"") throw Stuck{};
  }
};

// Everything of a game the search keeps per state. The room map, the tile
// classes and the room store change seldom, so states share them by number.
struct State {
  GameState g;
  SessionValues v;
  std::uint32_t map = 0;    // index of the room map version
  std::uint32_t flags = 0;  // index of the tile class version
  std::uint32_t store = 0;  // index of the room store version
  std::uint64_t clock = 0;
};

struct Node {
  State s;
  std::int64_t parent;
  unsigned action;
  std::uint64_t keysTick;  // when the frame read its keys; 0: it did not
  std::uint64_t escTick;   // when a slot screen was left with Esc; 0: none
};

struct Goal {
  enum Kind { Progress, EnterRoom, TakeCell, Win } kind;
  int roomX = 0, roomY = 0, row = 0, column = 0;
};

std::uint64_t fnv(const void* data, std::size_t n, std::uint64_t h) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

class Solver {
 public:
  Solver(const WorldData& world, const SolveOptions& o) : options_(o), pc_(host_), game_(pc_, o.seed, world) {
    pc_.screen.setDrawing(false);
    game_.state.screenMode = 7;
    pc_.screen.setMode(7);
    game_.state.roomX = 1;
    game_.state.roomY = 1;
    game_.state.startX = 10;
    game_.state.startY = 10;
    game_.state.loadedGame = 0;
    initWorld(game_, buildSprites);
    pc_.installKeyHandler();
    host_.clock = kNewGameTick;
    beginSession(game_, 1, 1, 10, 10);
    stores_.push_back(std::make_shared<RoomStore>(game_.world.store));
    loadedStore_ = 0;
    maps_.push_back(game_.world.map);
    mapShapes_.push_back(shape(game_.world.map));
    storeShapes_.push_back(shape(game_.world.store));
    loadedMap_ = 0;
    flagSets_.push_back(game_.world.flags);
    loadedFlags_ = 0;
    for (int y = 1; y <= kWorldHeight; ++y)
      for (int x = 1; x <= kWorldWidth; ++x)
        for (int r = 1; r <= kRoomRows; ++r) {
          const std::string& row = world.row(x, y, r);
          if (row.find('1') != std::string::npos || row.find('2') != std::string::npos) blinking_.insert({x, y});
        }
    roomGraph(world);
  }

  // The state of the game now, as the search keeps it.
  State capture() const {
    return State{game_.state, game_.session, loadedMap_, loadedFlags_, loadedStore_, host_.clock};
  }

  // After a frame: the map and the tile classes as versions, new ones only
  // when they changed.
  static std::uint64_t digest(const void* p, std::size_t n) { return fnv(p, n, 1469598103934665603ull); }
  // A digest of what in a map or a store can change the figure's motion:
  // coins are open cells like empty ones and only count for the score.
  static std::uint64_t shape(const RoomMap& m) {
    std::uint64_t h = 1469598103934665603ull;
    for (int r = 1; r <= kRoomRows; ++r)
      for (int c = 1; c <= kRoomColumns; ++c) {
        char ch = m.at(r, c);
        if (ch == 'O' || ch == '3') ch = '.';
        h = fnv(&ch, 1, h);
      }
    return h;
  }
  static std::uint64_t shape(const RoomStore& st) {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 1; y <= kWorldHeight; ++y)
      for (int x = 1; x <= kWorldWidth; ++x)
        for (int r = 1; r <= kRoomRows; ++r)
          for (char ch : st.row(x, y, r)) {
            if (ch == 'O' || ch == '3') ch = '.';
            h = fnv(&ch, 1, h);
          }
    return h;
  }

  void internMap() {
    if (std::memcmp(&maps_[loadedMap_], &game_.world.map, sizeof(RoomMap)) == 0) return;
    auto [it, fresh] = mapIds_.try_emplace(digest(&game_.world.map, sizeof(RoomMap)), static_cast<std::uint32_t>(maps_.size()));
    if (fresh) {
      maps_.push_back(game_.world.map);
      mapShapes_.push_back(shape(game_.world.map));
    }
    loadedMap_ = it->second;
  }
  void internFlags() {
    if (std::memcmp(&flagSets_[loadedFlags_], &game_.world.flags, sizeof(TileFlags)) == 0) return;
    auto [it, fresh] =
        flagIds_.try_emplace(digest(&game_.world.flags, sizeof(TileFlags)), static_cast<std::uint32_t>(flagSets_.size()));
    if (fresh) flagSets_.push_back(game_.world.flags);
    loadedFlags_ = it->second;
  }
  const RoomMap& mapOf(const State& s) const { return maps_[s.map]; }
  const TileFlags& flagsOf(const State& s) const { return flagSets_[s.flags]; }

  void restore(const State& s) {
    game_.state = s.g;
    game_.session = s.v;
    // The frame may have changed the loaded versions in place: always put them back.
    game_.world.map = maps_[s.map];
    loadedMap_ = s.map;
    game_.world.flags = flagSets_[s.flags];
    loadedFlags_ = s.flags;
    if (s.store != loadedStore_) {
      game_.world.store = *stores_[s.store];
      loadedStore_ = s.store;
    }
    host_.clock = s.clock;
    host_.slotScreen = false;
    host_.escTick = 0;
  }

  // One frame from `from` with `action` held; nullopt when the figure lost a
  // life or the game could not go on.
  std::optional<Node> step(const State& from, unsigned action, std::int64_t parent, bool& won, std::uint64_t& wonTick) {
    restore(from);
    Keyboard& k = pc_.keyboard;
    k.releaseAll();
    for (const auto& kn : kKeyNames)
      if (action & kn.bit) k.keyDown(kn.scan, "");
    const Single lives = game_.state.lives;
    const long roomX = roundHalfEven(game_.state.roomX), roomY = roundHalfEven(game_.state.roomY);
    won = false;
    try {
      auto end = playFrame(game_);
      if (end) return std::nullopt;
    } catch (const Won& w) {
      won = true;
      wonTick = w.tick;
    } catch (const Stuck&) {
      return std::nullopt;
    }
    if (!won && (game_.state.lives < lives || game_.state.lifeLost == 1 || game_.state.energy <= 0))
      return std::nullopt;
    if (!won && (roundHalfEven(game_.state.roomX) != roomX || roundHalfEven(game_.state.roomY) != roomY)) {
      // The room left was stored: the store is a version of its own, shared by
      // every state that left that room the same way.
      std::uint64_t h = fnv(&from.store, sizeof from.store, 1469598103934665603ull);
      h = fnv(&roomX, sizeof roomX, h);
      h = fnv(&roomY, sizeof roomY, h);
      for (int r = 1; r <= kRoomRows; ++r) {
        const std::string& row = game_.world.store.row(roomX, roomY, r);
        h = fnv(row.data(), row.size(), h);
      }
      auto [it, fresh] = storeIds_.try_emplace(h, static_cast<std::uint32_t>(stores_.size()));
      if (fresh) {
        stores_.push_back(std::make_shared<RoomStore>(game_.world.store));
        storeShapes_.push_back(shape(game_.world.store));
      }
      loadedStore_ = it->second;
    }
    internMap();
    internFlags();
    Node n{capture(), parent, action, game_.session.keysReadTick, host_.escTick};
    return n;
  }

  std::uint64_t hash(const State& s) const {
    std::uint64_t h = 1469598103934665603ull;
    const GameState& g = s.g;
    // Only what the coming frames can tell apart: the command matters only on a
    // conveyor (elsewhere the keys set it anew), the safe jump's direction and
    // the ground memory only while one runs, and its count only up to 11.
    const bool belt = g.onConveyor == 1, safe = s.v.safeStep != 0;
    // The energy is left out: a state with more energy does all that one with
    // less does, so the search keeps the best energy seen per state instead.
    // Nor the score, but for whether it opens the barrier: coins taken or not
    // leave the motion alike.
    const Single f[] = {g.roomX, g.roomY, g.playerX, g.playerY, g.jumping, g.falling, g.riseStep, g.windupStep,
                        g.onConveyor, g.score >= 23000 ? 1.0f : 0.0f, g.lives, g.jumpHeight,
                        std::min<Single>(s.v.safeStep, 11), safe ? s.v.safeDir : 0, safe ? s.v.wasGrounded : 0,
                        belt ? static_cast<Single>(s.v.moveCommand) : 0};
    h = fnv(f, sizeof f, h);
    if (blinking_.count({roundHalfEven(g.roomX), roundHalfEven(g.roomY)})) h = fnv(&s.v.objectTick, sizeof(Single), h);
    const std::uint64_t ids[] = {mapShapes_[s.map], s.flags, storeShapes_[s.store]};
    return fnv(ids, sizeof ids, h);
  }

  bool reached(const Goal& goal, const State& from, const State& to) const {
    switch (goal.kind) {
      case Goal::Progress:
        return to.g.score > from.g.score || to.g.jumpHeight != from.g.jumpHeight;
      case Goal::EnterRoom:
        return roundHalfEven(to.g.roomX) == goal.roomX && roundHalfEven(to.g.roomY) == goal.roomY;
      case Goal::TakeCell: {
        if (roundHalfEven(to.g.roomX) == goal.roomX && roundHalfEven(to.g.roomY) == goal.roomY)
          return mapOf(to).at(goal.row, goal.column) == '.';
        return stores_[to.store]->row(goal.roomX, goal.roomY, goal.row)[static_cast<std::size_t>(goal.column - 1)] == '.';
      }
      case Goal::Win:
        return false;
    }
    return false;
  }

  // Breadth-first over the keys of every frame from `start` until the goal
  // holds; the path of nodes from the start, or nothing.
  // Where a search is going: cells of rooms.
  struct Target {
    int x, y, row, column;
  };

  std::vector<Target> targetsOf(const State& s, const Goal& goal) const {
    std::vector<Target> out;
    if (goal.kind == Goal::EnterRoom) {
      out.push_back({goal.roomX, goal.roomY, 9, 15});
    } else if (goal.kind == Goal::TakeCell) {
      out.push_back({goal.roomX, goal.roomY, goal.row, goal.column});
    } else {
      const std::string wanted = goal.kind == Goal::Win ? "E" : "O3+!F468AD";
      const long cx = roundHalfEven(s.g.roomX), cy = roundHalfEven(s.g.roomY);
      for (int y = 1; y <= kWorldHeight; ++y)
        for (int x = 1; x <= kWorldWidth; ++x)
          for (int r = 1; r <= kRoomRows; ++r)
            for (int c = 1; c <= kRoomColumns && isPlay(x, y); ++c) {
              char ch = x == cx && y == cy ? mapOf(s).at(r, c) : stores_[s.store]->row(x, y, r)[static_cast<std::size_t>(c - 1)];
              if (wanted.find(ch) != std::string::npos) out.push_back({x, y, r, c});
            }
    }
    return out;
  }

  // Frames at least needed, roughly, to reach the nearest target: the figure
  // moves 2 pixels a frame sideways and 5 up or down, across rooms as within one.
  double estimate(const State& s, const std::vector<Target>& targets) const {
    const double x = (s.g.roomX - 1) * 300.0 + s.g.playerX, y = (s.g.roomY - 1) * 180.0 + s.g.playerY;
    double best = 1e18;
    for (const Target& t : targets) {
      const double tx = (t.x - 1) * 300.0 + (t.column - 1) * 10.0 - 4, ty = (t.y - 1) * 180.0 + (t.row - 1) * 10.0;
      best = std::min(best, std::max(std::abs(tx - x) / 2.0, std::abs(ty - y) / 5.0));
    }
    return targets.empty() ? 0 : best;
  }

  static bool isPlay(int x, int y) {
    const RoomKind k = roomKind(x, y);
    return k == RoomKind::Play || k == RoomKind::Start;
  }

  int roomDistance(long ax, long ay, long bx, long by) const {
    auto ia = static_cast<std::size_t>((ay - 1) * kWorldWidth + (ax - 1));
    auto ib = static_cast<std::size_t>((by - 1) * kWorldWidth + (bx - 1));
    if (ia >= distance_.size() || ib >= distance_.size()) return 99;
    return distance_[ia][ib];
  }

  std::optional<std::vector<Node>> search(const State& start, const Goal& goal, bool& won, std::uint64_t& wonTick,
                                         std::size_t limit = 0) {
    if (limit == 0) limit = options_.nodeLimit;
    std::vector<Node> nodes;
    nodes.push_back(Node{start, -1, 0, 0, 0});
    std::unordered_map<std::uint64_t, Single> seen{{hash(start), start.g.energy}};
    const std::vector<Target> targets = targetsOf(start, goal);
    // Best first: frames so far plus twice the estimate; ties go to the deeper state.
    struct Open {
      double f;
      std::uint64_t depth;
      std::int64_t node;
      bool operator<(const Open& o) const { return f != o.f ? f > o.f : depth < o.depth; }
    };
    std::priority_queue<Open> queue;
    std::vector<std::uint64_t> depth{0};
    queue.push({2 * estimate(start, targets), 0, 0});
    won = false;
    struct Stats {
      Solver& self;
      std::vector<Node>& nodes;
      ~Stats() {
        self.lastNodes_ = nodes.size();
        self.totalNodes_ += nodes.size();
      }
    } stats{*this, nodes};
    while (!queue.empty()) {
      const std::int64_t at = queue.top().node;
      queue.pop();
      const State s = nodes[static_cast<std::size_t>(at)].s;
      const std::uint64_t d = depth[static_cast<std::size_t>(at)] + 1;
      const bool onBelt = s.g.onConveyor == 1;
      const bool restart = s.g.lifeLost == 1;
      const unsigned* first = onBelt ? kConveyorActions : kActions;
      std::size_t count = restart ? 1 : onBelt ? std::size(kConveyorActions) : std::size(kActions);
      for (std::size_t i = 0; i < count; ++i) {
        bool w = false;
        std::uint64_t wt = 0;
        auto next = step(s, first[i], at, w, wt);
        if (!next) continue;
        // A search kept to one room drops every state that leaves it, but for
        // the room it is going to.
        if (keepTo_) {
          const long nx = roundHalfEven(next->s.g.roomX), ny = roundHalfEven(next->s.g.roomY);
          const bool inside = nx == keepTo_->first && ny == keepTo_->second;
          const bool goingThere = goal.kind == Goal::EnterRoom && nx == goal.roomX && ny == goal.roomY;
          if (!inside && !goingThere) continue;
        }
        // A goal reached with the energy nearly spent is no way on, unless
        // the energy was that low already.
        const bool fit = next->s.g.energy >= 20 || next->s.g.energy >= start.g.energy;
        // Taking the chest ends the game: that is the goal only when it is the goal.
        if (w && goal.kind != Goal::Win) continue;
        if (w || (fit && reached(goal, s, next->s))) {
          nodes.push_back(*next);
          won = w;
          wonTick = wt;
          std::vector<Node> path;
          for (std::int64_t p = static_cast<std::int64_t>(nodes.size() - 1); p > 0; p = nodes[static_cast<std::size_t>(p)].parent)
            path.push_back(nodes[static_cast<std::size_t>(p)]);
          std::reverse(path.begin(), path.end());
          return path;
        }
        auto [it, fresh] = seen.try_emplace(hash(next->s), next->s.g.energy);
        if (!fresh) {
          if (it->second >= next->s.g.energy) continue;
          it->second = next->s.g.energy;
        }
        if (nodes.size() >= limit) {
          exhausted_ = false;
          return std::nullopt;
        }
        // Energy spent on spikes counts as frames too, so that a way round them wins.
        const double f = static_cast<double>(d) + 2 * estimate(next->s, targets) +
                         6.0 * std::max<double>(0, start.g.energy - next->s.g.energy);
        nodes.push_back(*next);
        depth.push_back(d);
        queue.push({f, d, static_cast<std::int64_t>(nodes.size() - 1)});
      }
    }
    exhausted_ = true;
    return std::nullopt;
  }

  void roomGraph(const WorldData& world) {
    TileFlags flags;
    setTileFlags(flags, true);
    flags.set('P', 0);
    auto open = [&](int x, int y, int r, int c) { return flags.of(world.row(x, y, r)[static_cast<std::size_t>(c - 1)]) == 0; };
    std::vector<std::vector<int>> next(kRoomCount);
    for (int y = 1; y <= kWorldHeight; ++y)
      for (int x = 1; x <= kWorldWidth; ++x) {
        auto& n = next[static_cast<std::size_t>((y - 1) * kWorldWidth + (x - 1))];
        for (int r = 1; r <= kRoomRows; ++r) {
          if (x < kWorldWidth && open(x, y, r, kRoomColumns) && open(x + 1, y, r, 1)) n.push_back((y - 1) * kWorldWidth + x);
          if (x > 1 && open(x, y, r, 1) && open(x - 1, y, r, kRoomColumns)) n.push_back((y - 1) * kWorldWidth + x - 2);
        }
        for (int c = 1; c <= kRoomColumns; ++c) {
          if (y < kWorldHeight && open(x, y, kRoomRows, c) && open(x, y + 1, 1, c)) n.push_back(y * kWorldWidth + x - 1);
          if (y > 1 && open(x, y, 1, c) && open(x, y - 1, kRoomRows, c)) n.push_back((y - 2) * kWorldWidth + x - 1);
        }
      }
    distance_.assign(kRoomCount, std::vector<int>(kRoomCount, 99));
    for (int a = 0; a < kRoomCount; ++a) {
      std::deque<int> q{a};
      distance_[static_cast<std::size_t>(a)][static_cast<std::size_t>(a)] = 0;
      while (!q.empty()) {
        int at = q.front();
        q.pop_front();
        for (int b : next[static_cast<std::size_t>(at)])
          if (distance_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] == 99) {
            distance_[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
                distance_[static_cast<std::size_t>(a)][static_cast<std::size_t>(at)] + 1;
            q.push_back(b);
          }
      }
    }
    // Rooms of play, for the report.
    for (int y = 1; y <= kWorldHeight; ++y)
      for (int x = 1; x <= kWorldWidth; ++x) {
        RoomKind k = roomKind(x, y);
        if (k == RoomKind::Play || k == RoomKind::Start) playRooms_.push_back({x, y});
        for (int r = 1; r <= kRoomRows; ++r)
          for (int c = 1; c <= kRoomColumns; ++c) {
            char ch = world.row(x, y, r)[static_cast<std::size_t>(c - 1)];
            if (std::string("468ADFE!").find(ch) != std::string::npos) specials_.push_back({ch, x, y, r, c});
          }
      }
  }

  struct Special {
    char c;
    int x, y, row, column;
  };

  SolveResult run(bool withReport) {
    SolveResult result;
    std::vector<Node> path;  // every frame of the game so far
    State now = capture();
    std::uint64_t wonTick = 0;
    bool won = false;
    const auto started = std::chrono::steady_clock::now();
    std::function<void(const std::string&)> log = [&](const std::string& line) {
      const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "%7.2f s  ", sec);
      if (options_.log) *options_.log << stamp << line << '\n' << std::flush;
    };
    if (options_.route && options_.tour) {
      // One short game into each room the planned way passes by, left by the
      // question; then the whole game.
      won = followRoute(builtInRoute(), path, now, won, wonTick, log);
      std::set<std::pair<long, long>> entered{{1, 1}};
      for (const Node& n : path) entered.insert({roundHalfEven(n.s.g.roomX), roundHalfEven(n.s.g.roomY)});
      std::string script = "# Tamrik: a tour of every room of play, found by tamrik --solve --tour.\n";
      std::uint64_t offset = 0;  // ticks from the first new game to this one's
      for (auto [x, y] : playRooms_) {
        if (entered.count({x, y})) continue;
        auto way = detour(path, x, y);
        if (!way) {
          log("room (" + std::to_string(x) + ", " + std::to_string(y) + ") not reached");
          continue;
        }
        std::vector<Node> game(path.begin(), path.begin() + static_cast<long>(way->first) + 1);
        game.insert(game.end(), way->second.begin(), way->second.end());
        for (const Node& n : game) entered.insert({roundHalfEven(n.s.g.roomX), roundHalfEven(n.s.g.roomY)});
        const std::uint64_t end = game.back().s.clock;
        script += shifted(writeScript(game, false, 0), offset);
        // Let go of every key, hold Esc for the next frame's keys, answer "J";
        // the menu then takes "1" for the next game.
        unsigned held = 0;
        for (const Node& n : game)
          if (n.keysTick != 0) held = n.action;
        for (const Node& n : game)
          if (n.escTick != 0 && &n == &game.back()) held = 0;
        for (const auto& k : kKeyNames)
          if (held & k.bit) script += std::to_string(offset + end + 1) + " up " + k.name + "\n";
        script += std::to_string(offset + end + 1) + " tap esc\n";
        script += std::to_string(offset + end + 3) + " tap j\n";
        offset += end + 5 - kNewGameTick;
        log("room (" + std::to_string(x) + ", " + std::to_string(y) + ") entered in a game of " +
            std::to_string(game.size()) + " frames");
      }
      script += shifted(writeScript(path, won, wonTick), offset);
      result.won = won;
      result.frames = path.size();
      result.finalScore = now.g.score;
      result.script = script;
      return result;
    }
    if (options_.route) {
      won = followRoute(builtInRoute(), path, now, won, wonTick, log);
    }
    // Without a plan: go for the nearest progress until the barrier's score is
    // reached, then for the chest. A search that finds nothing within its
    // bound gives way to searches for one target each, nearest first.
    std::set<std::tuple<int, int, int, int>> failed;
    while (!won && !options_.route) {
      const bool chest = now.g.score >= 23000;
      const Goal any{chest ? Goal::Win : Goal::Progress};
      bool w = false;
      std::optional<std::vector<Node>> found = search(now, any, w, wonTick, options_.nodeLimit / 8);
      if (!found && exhausted_) {
        log("nothing more can be reached from room (" + formatNumber(now.g.roomX) + ", " + formatNumber(now.g.roomY) +
            "): " + std::to_string(lastNodes_) + " states");
        break;
      }
      if (!found) {
        std::vector<Target> targets = targetsOf(now, any);
        // Keys, the spring and the gem first: they open the way and give the most.
        const TileFlags& flags = flagsOf(now);
        auto rank = [&](const Target& t) {
          const long cx = roundHalfEven(now.g.roomX), cy = roundHalfEven(now.g.roomY);
          char ch = t.x == cx && t.y == cy ? mapOf(now).at(t.row, t.column)
                                           : stores_[now.store]->row(t.x, t.y, t.row)[static_cast<std::size_t>(t.column - 1)];
          (void)flags;
          return std::string("468A").find(ch) != std::string::npos ? 0 : ch == 'F' || ch == '!' ? 1 : 2;
        };
        std::stable_sort(targets.begin(), targets.end(), [&](const Target& a, const Target& b) {
          const int ra = rank(a), rb = rank(b);
          return ra != rb ? ra < rb : estimate(now, {a}) < estimate(now, {b});
        });
        for (const Target& t : targets) {
          if (failed.count({t.x, t.y, t.row, t.column})) continue;
          found = search(now, Goal{Goal::TakeCell, t.x, t.y, t.row, t.column}, w, wonTick, options_.nodeLimit / 20);
          if (found) break;
          failed.insert({t.x, t.y, t.row, t.column});
          log("  (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ") row " + std::to_string(t.row) + " column " +
              std::to_string(t.column) + " not found within " + std::to_string(lastNodes_) + " states" +
              (exhausted_ ? " (all that can be reached)" : ""));
        }
      }
      if (!found) {
        log("stuck in room (" + formatNumber(now.g.roomX) + ", " + formatNumber(now.g.roomY) + ") at score " +
            formatNumber(now.g.score));
        break;
      }
      failed.clear();
      path.insert(path.end(), found->begin(), found->end());
      now = path.back().s;
      won = w;
      log("frame " + std::to_string(path.size()) + ": room (" + formatNumber(now.g.roomX) + ", " +
          formatNumber(now.g.roomY) + ") score " + formatNumber(now.g.score) + " energy " + formatNumber(now.g.energy) +
          " (" + std::to_string(lastNodes_) + " states)");
    }
    result.won = won;
    result.frames = path.size();
    result.finalScore = now.g.score;
    result.script = writeScript(path, won, wonTick);
    if (withReport) report(path, result);
    return result;
  }

  // The way through the world as its designer planned it: for each room the
  // edge it is left by, and what must have been taken by then.
  struct Leg {
    int x, y;
    char exit;  // 'r', 'l', 'b', 't'; '*': on to the next leg's room by any way; 'w': the chest
    const char* need;
  };

  static const std::vector<Leg>& builtInRoute() {
    static const std::vector<Leg> route = {
        {1, 1, 'r', ""},     {2, 1, 'r', "A"},     {3, 1, 'r', "A"},     {4, 1, 'r', "A"},
        {5, 1, 'b', "A4"},   {5, 2, 'r', "A4"},    {6, 2, 'r', "A46"},   {7, 2, 'r', "A46"},
        {8, 2, 'r', "A46"},  {9, 2, 'r', "A46"},   {10, 2, 'b', "A468"}, {10, 3, 'l', "A468"},
        {9, 3, 'b', "A468"}, {9, 4, 'l', "A468"},  {8, 4, 'b', "A468"},  {8, 5, 't', "A468F"},
        {8, 4, 'l', "A468F"}, {7, 4, 'l', "A468F"}, {6, 4, 'l', "A468F"}, {5, 4, 'l', "A468F"},
        {4, 4, 'l', "A468F"}, {3, 4, 'b', "A468F"}, {3, 5, 'r', "A468F"}, {4, 5, 'r', "A468F"},
        {5, 5, 'l', "A468F!"}, {4, 5, 'l', "A468F!"}, {3, 5, 'l', "A468F!"}, {2, 5, 'l', "A468F!"},
        {1, 5, 'w', "A468F!"}};
    return route;
  }

  // The planned way with side trips into the rooms it passes by: "*" legs go
  // on to the next leg's room by whatever way there is.
  static const std::vector<Leg>& builtInTour() {
    static const std::vector<Leg> route = {
        {1, 1, 'r', ""},      {2, 1, 'l', "A"},     {1, 1, 'b', ""},      {1, 2, 't', ""},
        {1, 1, '*', ""},      {3, 1, 'r', "A"},     {4, 1, 'r', "A"},     {5, 1, 'r', "A4"},
        {6, 1, '*', "A4"},    {5, 2, 'r', "A4"},    {6, 2, 'r', "A46"},   {7, 2, 'r', "A46"},
        {8, 2, 'r', "A46"},   {9, 2, 'r', "A46"},   {10, 2, 'b', "A468"}, {10, 3, 'l', "A468"},
        {9, 3, 'l', "A468"},  {8, 3, 'l', "A468"},  {7, 3, '*', "A468"},  {9, 3, 'b', "A468"},
        {9, 4, 'l', "A468"},  {8, 4, 'b', "A468"},  {8, 5, 't', "A468F"}, {8, 4, 'l', "A468F"},
        {7, 4, 'l', "A468F"}, {6, 4, 'b', "A468F"}, {6, 5, 'r', "A468F"}, {7, 5, '*', "A468F"},
        {6, 4, 'l', "A468F"}, {5, 4, 'l', "A468F"}, {4, 4, 'l', "A468F"}, {3, 4, 'b', "A468F"},
        {3, 5, 'r', "A468F"}, {4, 5, 'r', "A468F"}, {5, 5, 'l', "A468F!"}, {4, 5, 'l', "A468F!"},
        {3, 5, 'l', "A468F!"}, {2, 5, 'l', "A468F!"}, {1, 5, 'w', "A468F!"}};
    return route;
  }

  // Follows the legs: in each room first what the plan needs from it, then
  // coins while the barrier's score is not reached, then the exit. If the exit
  // cannot be found after the coins, the room is played again without them.
  bool followRoute(const std::vector<Leg>& legs, std::vector<Node>& path, State& now, bool& won,
                   std::uint64_t& wonTick, const std::function<void(const std::string&)>& log) {
    for (std::size_t li = 0; li < legs.size(); ++li) {
      const Leg& leg = legs[li];
      keepTo_ = std::pair<long, long>{leg.x, leg.y};
      if (leg.exit == '*') keepTo_.reset();
      const std::size_t entryFrames = path.size();
      const State entry = now;
      for (int attempt = 0; attempt < 2; ++attempt) {
        bool w = false;
        // What the plan needs from this room.
        for (const Special& sp : specials_) {
          if (sp.x != leg.x || sp.y != leg.y || !std::strchr(leg.need, sp.c)) continue;
          Goal take{Goal::TakeCell, sp.x, sp.y, sp.row, sp.column};
          if (reached(take, now, now)) continue;
          if (auto f = search(now, take, w, wonTick)) {
            path.insert(path.end(), f->begin(), f->end());
            now = path.back().s;
          } else {
            log("room (" + std::to_string(leg.x) + ", " + std::to_string(leg.y) + "): \"" + sp.c +
                "\" not found within " + std::to_string(lastNodes_) + " states");
          }
        }
        // Coins and the like, nearest first, while they come cheap.
        while (attempt == 0 && now.g.score < 23000 && leg.exit != 'w' && leg.exit != '*') {
          auto f = search(now, Goal{Goal::Progress}, w, wonTick, 30000);
          if (!f) break;
          path.insert(path.end(), f->begin(), f->end());
          now = path.back().s;
        }
        std::optional<std::vector<Node>> out;
        if (leg.exit == 'w') {
          out = search(now, Goal{Goal::Win}, w, wonTick);
        } else if (leg.exit == '*') {
          out = search(now, Goal{Goal::EnterRoom, legs[li + 1].x, legs[li + 1].y}, w, wonTick);
        } else {
          const int nx = leg.x + (leg.exit == 'r' ? 1 : leg.exit == 'l' ? -1 : 0);
          const int ny = leg.y + (leg.exit == 'b' ? 1 : leg.exit == 't' ? -1 : 0);
          out = search(now, Goal{Goal::EnterRoom, nx, ny}, w, wonTick);
        }
        if (out) {
          path.insert(path.end(), out->begin(), out->end());
          now = path.back().s;
          won = w;
          log("room (" + std::to_string(leg.x) + ", " + std::to_string(leg.y) + ") done at frame " +
              std::to_string(path.size()) + ": score " + formatNumber(now.g.score) + " energy " +
              formatNumber(now.g.energy) + " lives " + formatNumber(now.g.lives));
          break;
        }
        log("room (" + std::to_string(leg.x) + ", " + std::to_string(leg.y) + "): no way out found within " +
            std::to_string(lastNodes_) + " states" + (attempt == 0 ? "; once more without the coins" : ""));
        path.resize(entryFrames);
        now = entry;
        if (attempt == 1) {
          keepTo_.reset();
          return false;
        }
      }
      if (won) break;
    }
    keepTo_.reset();
    return won;
  }

  // A script with every tick moved on by `offset`, its comment lines left out.
  static std::string shifted(const std::string& script, std::uint64_t offset) {
    std::string out, line;
    std::istringstream in(script);
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const std::size_t sp = line.find(' ');
      out += std::to_string(std::stoull(line.substr(0, sp)) + offset) + line.substr(sp) + "\n";
    }
    return out;
  }

  std::string writeScript(const std::vector<Node>& path, bool won, std::uint64_t wonTick) const {
    std::string out = "# Tamrik: a winning game found by tamrik --solve.\n";
    out += std::to_string(kNewGameTick) + " tap 1\n";
    unsigned held = 0;
    for (const Node& n : path) {
      if (n.keysTick != 0 && n.action != held) {
        for (const auto& k : kKeyNames) {
          if ((held & k.bit) && !(n.action & k.bit)) out += std::to_string(n.keysTick) + " up " + k.name + "\n";
          if (!(held & k.bit) && (n.action & k.bit)) out += std::to_string(n.keysTick) + " down " + k.name + "\n";
        }
        held = n.action;
      }
      if (n.escTick != 0) {
        out += std::to_string(n.escTick) + " tap esc\n";
        // The slot screen gave the keys to the key buffer, which let go of
        // every held key: keys still down must be pressed anew.
        for (const auto& k : kKeyNames)
          if (held & k.bit) out += std::to_string(n.escTick + 1) + " up " + k.name + "\n";
        held = 0;
      }
    }
    if (won) {
      for (const auto& k : kKeyNames)
        if (held & k.bit) out += std::to_string(wonTick + 1) + " up " + k.name + "\n";
      // A key ends the closing room, another the final score; the menu takes "4".
      out += std::to_string(wonTick + 1) + " tap space\n";
      out += std::to_string(wonTick + 3) + " tap 4\n";
    }
    return out;
  }

  // Where the game was in rooms near a place: the first and the last frame of
  // the game in each such room, as indices into its path.
  template <typename Near>
  static std::vector<std::size_t> nearStates(const std::vector<Node>& path, Near near) {
    std::map<std::pair<long, long>, std::pair<std::size_t, std::size_t>> span;
    for (std::size_t i = 0; i < path.size(); ++i) {
      const long rx = roundHalfEven(path[i].s.g.roomX), ry = roundHalfEven(path[i].s.g.roomY);
      if (!near(rx, ry)) continue;
      auto [it, fresh] = span.try_emplace({rx, ry}, i, i);
      if (!fresh) it->second.second = i;
    }
    std::vector<std::size_t> out;
    for (const auto& [room, firstLast] : span) {
      out.push_back(firstLast.first);
      if (firstLast.second != firstLast.first) out.push_back(firstLast.second);
    }
    return out;
  }

  // A way from some frame of the game into a room it passes by: the frame's
  // index and the frames of the way.
  std::optional<std::pair<std::size_t, std::vector<Node>>> detour(const std::vector<Node>& path, int x, int y) {
    for (std::size_t i : nearStates(path, [&](long rx, long ry) { return roomDistance(rx, ry, x, y) <= 2; })) {
      bool w = false;
      std::uint64_t t = 0;
      if (auto way = search(path[i].s, Goal{Goal::EnterRoom, x, y}, w, t, options_.nodeLimit / 4))
        return std::pair<std::size_t, std::vector<Node>>{i, *way};
    }
    return std::nullopt;
  }

  void report(const std::vector<Node>& path, SolveResult& result) {
    std::set<std::pair<int, int>> entered{{1, 1}};
    for (const Node& n : path) entered.insert({roundHalfEven(n.s.g.roomX), roundHalfEven(n.s.g.roomY)});
    // The last state of play before the chest was taken.
    const State last = path.size() >= 2 && result.won ? path[path.size() - 2].s : path.empty() ? capture() : path.back().s;
    result.allReachable = true;
    auto yes = [&](bool b) {
      if (!b) result.allReachable = false;
      return b ? "yes" : "no";
    };
    auto firstStates = [&](auto near) {
      std::vector<State> out;
      for (std::size_t i : nearStates(path, near)) out.push_back(path[i].s);
      return out;
    };
    for (auto [x, y] : playRooms_) {
      bool ok = entered.count({x, y}) > 0 || detour(path, x, y).has_value();
      result.report.push_back("room (" + std::to_string(x) + ", " + std::to_string(y) + ") entered: " + yes(ok));
    }
    for (const Special& sp : specials_) {
      bool ok = false;
      for (const Node& n : path) {
        Goal g{Goal::TakeCell, sp.x, sp.y, sp.row, sp.column};
        if (reached(g, n.s, n.s)) {
          ok = true;
          break;
        }
      }
      if (sp.c == 'E') ok = result.won;
      for (const State& from : firstStates([&](long rx, long ry) { return roomDistance(rx, ry, sp.x, sp.y) <= 1; })) {
        if (ok || sp.c == 'E') break;
        bool w = false;
        std::uint64_t t = 0;
        ok = search(from, Goal{Goal::TakeCell, sp.x, sp.y, sp.row, sp.column}, w, t, options_.nodeLimit / 4).has_value();
      }
      result.report.push_back(std::string("\"") + sp.c + "\" in room (" + std::to_string(sp.x) + ", " +
                              std::to_string(sp.y) + ") row " + std::to_string(sp.row) + " column " +
                              std::to_string(sp.column) + " taken: " + yes(ok));
    }
  }

 private:
  SolveOptions options_;
  SolverHost host_;
  Pc pc_;
  Game game_;
  std::vector<std::shared_ptr<const RoomStore>> stores_;
  std::uint32_t loadedStore_ = 0;
  std::map<std::uint64_t, std::uint32_t> storeIds_;
  std::vector<RoomMap> maps_;
  std::vector<std::uint64_t> mapShapes_, storeShapes_;
  std::uint32_t loadedMap_ = 0;
  std::unordered_map<std::uint64_t, std::uint32_t> mapIds_;
  std::vector<TileFlags> flagSets_;
  std::uint32_t loadedFlags_ = 0;
  std::unordered_map<std::uint64_t, std::uint32_t> flagIds_;
  std::size_t lastNodes_ = 0, totalNodes_ = 0;
  bool exhausted_ = false;  // the last search that failed had seen every state it could reach
  std::optional<std::pair<long, long>> keepTo_;  // the room a search is kept to
  std::vector<std::vector<int>> distance_;
  std::set<std::pair<long, long>> blinking_;
  std::vector<std::pair<int, int>> playRooms_;
  std::vector<Special> specials_;
};

}  // namespace

SolveResult solveWorld(const WorldData& world, const SolveOptions& options, bool withReport) {
  Solver solver(world, options);
  return solver.run(withReport);
}

}  // namespace tamrik
