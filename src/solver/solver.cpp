// SPDX-License-Identifier: GPL-2.0-or-later
#include "solver/solver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <unordered_map>

#include "solver/frame_claims.h"
#include "pc/keyboard.h"
#include "play/session.h"
#include "game/game.h"
#include "draw/sprites.h"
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
constexpr std::size_t kMostActions = std::size(kActions);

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
  void reached(Pc&, const GameEvent& event) override {
    const EventName e = event.name;
    if (e == EventName::SaveScreen) slotScreen = true;
    else if (e == EventName::ClosingRoom) throw Won{clock};
    else if (e == EventName::GameOver || e == EventName::Question || e == EventName::Pause) throw Stuck{};
  }
};

// A digest of bytes, eight at a time. Only equality of digests matters to the
// search; 64 bits keep two different things from meeting.
std::uint64_t digest(const void* data, std::size_t n, std::uint64_t h = 0x243F6A8885A308D3ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  auto mix = [](std::uint64_t x) {
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    x ^= x >> 32;
    return x;
  };
  h ^= n * 0x9E3779B97F4A7C15ull;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ mix(w)) * 0x9E3779B97F4A7C15ull;
  }
  if (n != 0) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ mix(w ^ 0xFF00000000000000ull)) * 0x9E3779B97F4A7C15ull;
  }
  return mix(h);
}

// The things states share, each kept once under a number and never moved:
// any thread adds to them, every thread reads them without a lock (a number
// reaches a thread only with the state that holds it, after it was added).
template <typename T>
class Versions {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  static constexpr std::size_t kChunk = 1024;
  static constexpr std::size_t kMaxChunks = 1 << 16;

  Versions() { chunks_.reserve(kMaxChunks); }
  // The number of a value (the digest of its content): the one it has, or a new one.
  std::uint32_t intern(const T& value, std::uint64_t digest) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [first, last] = ids_.equal_range(digest);
    for (auto it = first; it != last; ++it)
      if (T::same((*this)[it->second], value)) return it->second;
    if (count_ == chunks_.size() * kChunk) {
      if (chunks_.size() == kMaxChunks) throw std::length_error("the solver's version table is full");
      chunks_.push_back(std::make_unique<T[]>(kChunk));
    }
    const std::uint32_t id = count_++;
    chunks_[id / kChunk][id % kChunk] = value;
    ids_.emplace(digest, id);
    return id;
  }
  const T& operator[](std::uint32_t id) const { return chunks_[id / kChunk][id % kChunk]; }

 private:
  std::mutex mutex_;
  std::unordered_multimap<std::uint64_t, std::uint32_t> ids_;
  std::vector<std::unique_ptr<T[]>> chunks_;  // reserved: it never moves
  std::uint32_t count_ = 0;
};

// A room map version and what in it can change the figure's motion: coins
// are open cells like empty ones and only count for the score.
struct MapVersion {
  RoomMap map;
  std::uint64_t shape;
  static bool same(const MapVersion& a, const MapVersion& b) { return std::memcmp(&a.map, &b.map, sizeof a.map) == 0; }
};
struct FlagsVersion {
  TileFlags flags;
  std::uint64_t digest;
  static bool same(const FlagsVersion& a, const FlagsVersion& b) {
    return std::memcmp(&a.flags, &b.flags, sizeof a.flags) == 0;
  }
};
// The 18 rows of a room as the store keeps it.
struct RoomVersion {
  std::array<char, kRoomRows * kRoomColumns> cells;
  std::uint64_t shape;
  char at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * kRoomColumns + (column - 1))];
  }
  static bool same(const RoomVersion& a, const RoomVersion& b) { return a.cells == b.cells; }
};
// A room store version: a room version for every room of the grid.
struct StoreVersion {
  std::array<std::uint32_t, kRoomCount> rooms;
  std::uint64_t shape;
  static bool same(const StoreVersion& a, const StoreVersion& b) { return a.rooms == b.rooms; }
};

std::uint64_t shapeOf(const char* cells, std::size_t n) {
  std::array<char, kRoomRows * kRoomColumns> shape{};
  for (std::size_t i = 0; i < n; ++i) shape[i] = cells[i] == 'O' || cells[i] == '3' ? '.' : cells[i];
  return digest(shape.data(), n);
}

struct Tables {
  Versions<MapVersion> maps;
  Versions<FlagsVersion> flags;
  Versions<RoomVersion> rooms;
  Versions<StoreVersion> stores;

  std::uint32_t internMap(const RoomMap& m) {
    MapVersion v{m, 0};
    std::array<char, kRoomRows * kRoomColumns> cells{};
    for (int r = 1; r <= kRoomRows; ++r)
      for (int c = 1; c <= kRoomColumns; ++c) cells[static_cast<std::size_t>((r - 1) * kRoomColumns + c - 1)] = m.at(r, c);
    v.shape = shapeOf(cells.data(), cells.size());
    return maps.intern(v, digest(&m, sizeof m));
  }
  std::uint32_t internFlags(const TileFlags& f) {
    const std::uint64_t d = digest(&f, sizeof f);
    return flags.intern(FlagsVersion{f, d}, d);
  }
  std::uint32_t internRoom(const RoomStore& store, int x, int y) {
    RoomVersion v{};
    for (int r = 1; r <= kRoomRows; ++r)
      std::memcpy(&v.cells[static_cast<std::size_t>((r - 1) * kRoomColumns)], store.row(x, y, r).data(), kRoomColumns);
    v.shape = shapeOf(v.cells.data(), v.cells.size());
    return rooms.intern(v, digest(v.cells.data(), v.cells.size()));
  }
  std::uint32_t internStore(const std::array<std::uint32_t, kRoomCount>& ids) {
    StoreVersion v{ids, 0};
    std::array<std::uint64_t, kRoomCount> shapes{};
    for (std::size_t i = 0; i < ids.size(); ++i) shapes[i] = rooms[ids[i]].shape;
    v.shape = digest(shapes.data(), sizeof shapes);
    return stores.intern(v, digest(ids.data(), sizeof ids));
  }
};

// Everything of a game the search keeps per state. The room map, the tile
// classes and the room store change seldom, so states share them by number.
struct State {
  GameState g;
  SessionValues v;
  std::uint32_t map = 0;    // the room map's version
  std::uint32_t flags = 0;  // the tile classes' version
  std::uint32_t store = 0;  // the room store's version
  std::uint64_t clock = 0;
};

// One frame of a way: the state after it, and the keys held for it.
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

// Where a search is going: cells of rooms.
struct Target {
  int x, y, row, column;
};
struct Point {
  double x, y;
};

// A game the search plays its frames on. Each thread has one; a frame from a
// state depends on nothing but the state and the keys.
class Player {
 public:
  Player(const WorldData& world, std::uint32_t seed, Tables& tables) : tables_(tables), pc_(host_), game_(pc_, seed, world) {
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
    for (int y = 1; y <= kWorldHeight; ++y)
      for (int x = 1; x <= kWorldWidth; ++x)
        loadedRooms_[static_cast<std::size_t>((y - 1) * kWorldWidth + x - 1)] = tables_.internRoom(game_.world.store, x, y);
    loadedStore_ = tables_.internStore(loadedRooms_);
    loadedMap_ = tables_.internMap(game_.world.map);
    loadedFlags_ = tables_.internFlags(game_.world.flags);
  }

  // The state of the game now: at the start, the first frame of the new game.
  State capture() const {
    return State{game_.state, game_.session, loadedMap_, loadedFlags_, loadedStore_, host_.clock};
  }

  // One frame from `from` with `action` held; nothing when the figure lost a
  // life or the game could not go on.
  std::optional<Node> step(const State& from, unsigned action, std::int64_t parent, bool& won, std::uint64_t& wonTick) {
    restore(from);
    Keyboard& k = pc_.keyboard;
    for (const auto& kn : kKeyNames)
      if (action & kn.bit) k.keyDown(kn.scan, "");
    const Single lives = game_.state.lives;
    const long roomX = roundHalfEven(game_.state.roomX), roomY = roundHalfEven(game_.state.roomY);
    won = false;
    bool ended = false;
    try {
      ended = playFrame(game_).has_value();
    } catch (const Won& w) {
      won = true;
      wonTick = w.tick;
    } catch (const Stuck&) {
      ended = true;
    }
    const bool left = roundHalfEven(game_.state.roomX) != roomX || roundHalfEven(game_.state.roomY) != roomY;
    const auto leftRoom = static_cast<std::size_t>((roomY - 1) * kWorldWidth + (roomX - 1));
    if (!won && (ended || game_.state.lives < lives || game_.state.lifeLost == 1 || game_.state.energy <= 0)) {
      // The map and the tile classes may have changed in place, and the room
      // left with them (a room is stored only when it is left).
      clean_ = false;
      if (left && leftRoom < loadedRooms_.size()) {
        loadedRooms_[leftRoom] = kUnknown;
        loadedStore_ = kUnknown;
      }
      return std::nullopt;
    }
    if (left && leftRoom < loadedRooms_.size()) {
      // The room left was stored: the store is a version of its own, shared
      // by every state that left that room the same way. A frame that won
      // counts too: this game goes on from other states after it.
      loadedRooms_[leftRoom] = tables_.internRoom(game_.world.store, static_cast<int>(roomX), static_cast<int>(roomY));
      loadedStore_ = tables_.internStore(loadedRooms_);
    }
    if (std::memcmp(&tables_.maps[loadedMap_].map, &game_.world.map, sizeof(RoomMap)) != 0)
      loadedMap_ = tables_.internMap(game_.world.map);
    if (std::memcmp(&tables_.flags[loadedFlags_].flags, &game_.world.flags, sizeof(TileFlags)) != 0)
      loadedFlags_ = tables_.internFlags(game_.world.flags);
    clean_ = true;
    return Node{capture(), parent, action, game_.session.keysReadTick, host_.escTick};
  }

 private:
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;

  void restore(const State& s) {
    game_.state = s.g;
    game_.session = s.v;
    // A frame that ended well left the game holding its versions; any other
    // may have changed the map and the tile classes in place.
    if (!clean_ || s.map != loadedMap_) {
      game_.world.map = tables_.maps[s.map].map;
      loadedMap_ = s.map;
    }
    if (!clean_ || s.flags != loadedFlags_) {
      game_.world.flags = tables_.flags[s.flags].flags;
      loadedFlags_ = s.flags;
    }
    clean_ = true;
    if (s.store != loadedStore_) {
      const StoreVersion& store = tables_.stores[s.store];
      for (std::size_t i = 0; i < loadedRooms_.size(); ++i) {
        if (loadedRooms_[i] == store.rooms[i]) continue;
        const RoomVersion& room = tables_.rooms[store.rooms[i]];
        const long x = static_cast<long>(i % kWorldWidth) + 1, y = static_cast<long>(i / kWorldWidth) + 1;
        for (int r = 1; r <= kRoomRows; ++r)
          game_.world.store.setRow(x, y, r, std::string(&room.cells[static_cast<std::size_t>((r - 1) * kRoomColumns)], kRoomColumns));
        loadedRooms_[i] = store.rooms[i];
      }
      loadedStore_ = s.store;
    }
    host_.clock = s.clock;
    host_.slotScreen = false;
    host_.escTick = 0;
    // The keyboard of play: the game's handler has it, nothing held or typed,
    // no empty polls counted.
    Keyboard& k = pc_.keyboard;
    k.releaseAll();
    while (k.keyWaiting()) (void)k.takeKey();
    k.installHandler();
    pc_.delay(0);
  }

  Tables& tables_;
  SolverHost host_;
  Pc pc_;
  Game game_;
  std::uint32_t loadedMap_ = 0, loadedFlags_ = 0, loadedStore_ = 0;
  std::array<std::uint32_t, kRoomCount> loadedRooms_{};
  bool clean_ = true;  // the game holds the loaded map and tile classes
};

// Best first: frames so far plus twice the estimate; ties go to the deeper state.
struct Open {
  double f;
  std::uint32_t depth;
  std::uint32_t node;
  bool operator<(const Open& o) const { return f != o.f ? f > o.f : depth < o.depth; }
};

// The energy best seen for each hashed state: open addressing, the key and
// its energy side by side.
class SeenStates {
 public:
  SeenStates() { resize(1 << 12); }
  // Inserts the state with its energy; false when it was there, with
  // `energy` set to the energy kept for it.
  bool insert(std::uint64_t key, Single& energy) {
    if (key == 0) {
      if (zeroUsed_) {
        energy = zeroEnergy_;
        return false;
      }
      zeroUsed_ = true;
      zeroEnergy_ = energy;
      return true;
    }
    if ((count_ + 1) * 4 > entries_.size() * 3) resize(entries_.size() * 2);
    std::size_t i = slot(key);
    while (entries_[i].key != 0) {
      if (entries_[i].key == key) {
        energy = entries_[i].energy;
        return false;
      }
      i = (i + 1) & mask_;
    }
    entries_[i] = {key, energy};
    ++count_;
    return true;
  }
  // The energy kept for a state that was there.
  void update(std::uint64_t key, Single energy) {
    if (key == 0) {
      zeroEnergy_ = energy;
      return;
    }
    std::size_t i = slot(key);
    while (entries_[i].key != key) i = (i + 1) & mask_;
    entries_[i].energy = energy;
  }
  // Asks the memory for where a key will be looked for.
  void prefetch(std::uint64_t key) const { __builtin_prefetch(&entries_[slot(key)]); }

 private:
  struct Entry {
    std::uint64_t key;
    Single energy;
  };
  std::size_t slot(std::uint64_t key) const { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  void resize(std::size_t n) {
    std::vector<Entry> entries(n, Entry{0, 0});
    mask_ = n - 1;
    shift_ = 64;
    for (std::size_t m = n; m > 1; m >>= 1) --shift_;
    entries.swap(entries_);
    for (const Entry& e : entries) {
      if (e.key == 0) continue;
      std::size_t i = slot(e.key);
      while (entries_[i].key != 0) i = (i + 1) & mask_;
      entries_[i] = e;
    }
  }
  std::vector<Entry> entries_;
  std::size_t count_ = 0, mask_ = 0;
  int shift_ = 64;
  bool zeroUsed_ = false;
  Single zeroEnergy_ = 0;
};

// States waiting to be taken up, each in a place of its own that never
// moves while it is used. Each thread puts the states it plays into places
// of its own share, and gets them back once the search is done with them:
// a place is written again by the thread whose cache holds it.
class StatePool {
 public:
  static constexpr std::size_t kChunk = 4096;
  static constexpr std::size_t kBatch = 256;
  static constexpr unsigned kIndexBits = 26;

  class Share {
   public:
    Share(StatePool& pool, std::uint32_t id) : pool_(pool), id_(id), returns_(kMaxShares) { chunks_.reserve(1 << 14); }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    std::uint32_t put(const State& s) {
      if (free_.empty()) refill();
      const std::uint32_t i = free_.back();
      free_.pop_back();
      (*this)[i] = s;
      return id_ << kIndexBits | i;
    }
    // A place of any share, given back by this share's thread.
    void give(std::uint32_t place) {
      const std::uint32_t owner = place >> kIndexBits;
      if (owner == id_) {
        free_.push_back(place & kIndexMask);
        return;
      }
      auto& back = returns_[owner];
      back.push_back(place & kIndexMask);
      if (back.size() >= kBatch) {
        pool_.shares_[owner]->receive(back);
        back.clear();
      }
    }
    State& operator[](std::uint32_t i) { return chunks_[i / kChunk][i % kChunk]; }

   private:
    friend class StatePool;
    void receive(const std::vector<std::uint32_t>& places) {
      std::lock_guard<std::mutex> lock(mutex_);
      inbox_.insert(inbox_.end(), places.begin(), places.end());
    }
    void refill() {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.swap(inbox_);
      }
      if (!free_.empty()) return;
      if (chunks_.size() == chunks_.capacity() || (chunks_.size() + 1) * kChunk > kIndexMask)
        throw std::length_error("the solver's state pool is full");
      chunks_.push_back(std::make_unique<State[]>(kChunk));
      for (std::size_t k = kChunk; k-- > 0;) free_.push_back(static_cast<std::uint32_t>((chunks_.size() - 1) * kChunk + k));
    }

    StatePool& pool_;
    const std::uint32_t id_;
    std::vector<std::unique_ptr<State[]>> chunks_;  // reserved: it never moves
    std::vector<std::uint32_t> free_;
    std::vector<std::vector<std::uint32_t>> returns_;  // places of other shares, by owner
    std::mutex mutex_;
    std::vector<std::uint32_t> inbox_;  // places given back by other threads
  };

  explicit StatePool(std::size_t shares) {
    if (shares > kMaxShares) throw std::length_error("too many shares of the solver's state pool");
    for (std::size_t i = 0; i < shares; ++i) shares_.push_back(std::make_unique<Share>(*this, static_cast<std::uint32_t>(i)));
  }
  Share& share(std::size_t i) { return *shares_[i]; }
  const State& operator[](std::uint32_t place) const { return (*shares_[place >> kIndexBits])[place & kIndexMask]; }

 private:
  static constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
  static constexpr std::size_t kMaxShares = 1u << (32 - kIndexBits);
  std::vector<std::unique_ptr<Share>> shares_;
};

// The frames from one state, one for each key tried, with what the search
// asks of each: its hash, its estimate, whether it reaches the goal.
struct Expansion {
  // Each in a cache line of its own: threads write them side by side.
  struct alignas(64) Outcome {
    bool alive = false, won = false, reached = false;
    std::uint8_t action = 0;
    std::uint8_t frames = 0;  // how many frames the state after it has
    bool edge = false;        // whether the state after it is at the edge of the room
    Single energy = 0;
    std::int32_t roomX = 0, roomY = 0;
    std::uint32_t place = 0;  // the state in the pool
    std::uint64_t hash = 0;
    double estimate = 0;
  };
  std::array<Outcome, kMostActions> outcomes;
  std::size_t count = 0;
  // Shared out among threads: the node and the place of its state, and
  // which of its frames are taken up and played. An expansion is used again
  // for other states, while a thread may still hold it from before.
  std::uint32_t node = 0, from = 0;
  FrameClaims claims;
};

// What a search looks for, from where.
struct SearchGoal {
  Goal goal;
  State start;
  std::vector<Point> targets;
  std::optional<std::pair<long, long>> keepTo;  // the room the search is kept to
};

// The open states of a search, best first: the standard heap, which also
// tells its best few without taking them out.
class OpenQueue : public std::priority_queue<Open> {
 public:
  // A mark kept with a node in the heap, which the order does not look at.
  static constexpr std::uint32_t kMark = 1u << 31;
  // Calls `f` with each node not marked yet among the first `n` places of
  // the heap, and marks it. Those places hold good states, near the best,
  // and are looked through at little cost.
  template <typename F>
  void markTop(std::size_t n, F f) {
    n = std::min(n, c.size());
    for (std::size_t i = 0; i < n; ++i)
      if (!(c[i].node & kMark)) {
        f(c[i].node);
        c[i].node |= kMark;
      }
  }
  // The `n` best, best first, as pop would give them.
  void best(std::size_t n, std::vector<Open>& out) {
    out.clear();
    if (c.empty() || n == 0) return;
    // The heap's best are found from its top down: a small heap of the
    // places whose parents were taken.
    auto worse = [&](std::size_t a, std::size_t b) { return c[a] < c[b]; };
    places_.clear();
    places_.push_back(0);
    while (!places_.empty() && out.size() < n) {
      std::pop_heap(places_.begin(), places_.end(), worse);
      const std::size_t i = places_.back();
      places_.pop_back();
      out.push_back(c[i]);
      for (std::size_t child : {2 * i + 1, 2 * i + 2})
        if (child < c.size()) {
          places_.push_back(child);
          std::push_heap(places_.begin(), places_.end(), worse);
        }
    }
  }

 private:
  std::vector<std::size_t> places_;
};

// Threads that play the frames of the states a search will take up soon,
// while the search goes on. Whenever the search comes to a state no one has
// queued yet, or the threads run out of frames to play, it queues the best
// of the states it will take up next; the threads take the frames of the
// queued states in turn, one frame at a time, so that several threads play
// the frames of one state at once. The state the search takes up now comes
// first: the search plays its frames too, and the threads that are free join
// in. What a search finds does not depend on them: a frame is the same
// whoever plays it, and the search takes every state in the order it would
// take it alone.
class Helpers {
 public:
  // Plays frame `i` of those from state `s` into `o`.
  using Play = std::function<void(Player&, StatePool::Share&, const State& s, std::size_t i, Expansion::Outcome& o)>;

  // As many threads as can be started, up to `threads`: where the system
  // refuses one (a limit on processes), the search goes on with fewer, and
  // finds the same.
  Helpers(std::size_t threads, const WorldData& world, std::uint32_t seed, Tables& tables) {
    for (std::size_t i = 0; i < threads; ++i) players_.push_back(std::make_unique<Player>(world, seed, tables));
    threads_.reserve(threads);
    try {
      for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this, i] { work(i); });
    } catch (const std::system_error&) {
    }
    players_.resize(threads_.size());
  }
  ~Helpers() {
    stop_.store(true);
    round_.fetch_add(1);
    round_.notify_all();
    for (auto& t : threads_) t.join();
    for (Expansion* e : free_) delete e;
  }
  std::size_t threads() const { return threads_.size(); }

  // A search begins: up to `nodes` nodes, their states in `pool`, whose
  // shares from 1 on are the threads'.
  void begin(std::size_t nodes, StatePool& pool, const Play& play) {
    results_.reset(static_cast<Expansion**>(std::calloc(nodes, sizeof(Expansion*))));
    queue_.reset(static_cast<std::atomic<Expansion*>*>(std::calloc(nodes, sizeof(std::atomic<Expansion*>))));
    if (!results_ || !queue_) throw std::bad_alloc();
    pool_ = &pool;
    play_ = &play;
    queued_.store(0);
    next_.store(0);
    urgent_.store(nullptr);
    open_.store(true);
  }
  // The search ends: the threads stop taking frames up, and what was queued
  // and never taken goes.
  void end() {
    open_.store(false);
    while (busy_.load() != 0) relax();
    urgent_.store(nullptr);
    const std::size_t queued = queued_.load();
    for (std::size_t k = 0; k < queued; ++k) {
      Expansion* e = queue_[k].load(std::memory_order_relaxed);
      if (results_[e->node] == e) release(e);
    }
    results_.reset();
    queue_.reset();
    pool_ = nullptr;
  }

  // How many expansions are out: queued or taken, not given back yet.
  std::size_t live() const { return live_; }
  // Queues a node not queued yet, its state in place `place`, with the
  // number of frames from it.
  void queue(std::int64_t node, std::uint32_t place, std::uint32_t frames) {
    Expansion* e = prepare(node, place, frames);
    const std::size_t at = queued_.load(std::memory_order_relaxed);
    queue_[at].store(e, std::memory_order_relaxed);
    queued_.store(at + 1, std::memory_order_seq_cst);
  }
  // How many queued states are left whose frames no thread has begun.
  std::size_t waiting() const { return queued_.load(std::memory_order_relaxed) - next_.load(std::memory_order_relaxed); }
  // After queueing: wakes the threads that sleep.
  void wake() {
    if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
    round_.fetch_add(1);
    round_.notify_all();
  }

  // The frames from node `node` (its state in place `place`), all played:
  // played here, and by every thread that is free, unless threads played
  // them already. To be given back with release.
  Expansion* take(std::int64_t node, std::uint32_t place, std::uint32_t frames, Player& player, StatePool::Share& share) {
    Expansion* e = results_[static_cast<std::size_t>(node)];
    if (!e) {
      e = prepare(node, place, frames);
      urgent_.store(e, std::memory_order_seq_cst);
      wake();
    } else if (e->claims.anyLeft()) {
      // Released: a thread that finds it here sees it whole, as one that
      // found it in the queue does.
      urgent_.store(e, std::memory_order_release);
    }
    while (playFrame(*e, player, share)) {
    }
    for (int spin = 0; !e->claims.allPlayed(frames); ++spin) {
      if (spin < kSpins) relax();
      else std::this_thread::yield();
    }
    results_[static_cast<std::size_t>(node)] = nullptr;
    return e;
  }
  // Gives back what take returned.
  void release(Expansion* e) {
    results_[e->node] = nullptr;
    // A thread that still holds it finds no frame left in it.
    e->claims.close();
    free_.push_back(e);
    --live_;
  }

 private:
  static constexpr int kSpins = 256;
  // Waits on the spot before sleeping: frames come every microsecond or so
  // while a search runs, and sleeping and being woken costs far more.
  static constexpr int kIdleSpins = 1 << 14;

  // A pause in a wait on the spot.
  static void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }

  Expansion* prepare(std::int64_t node, std::uint32_t place, std::uint32_t frames) {
    Expansion* e;
    if (free_.empty()) {
      e = new Expansion;
    } else {
      e = free_.back();
      free_.pop_back();
    }
    ++live_;
    e->node = static_cast<std::uint32_t>(node);
    e->from = place;
    e->count = frames;
    // Opens it: a thread that claims a frame of it sees all of the above.
    e->claims.open(frames);
    results_[static_cast<std::size_t>(node)] = e;
    return e;
  }

  // Plays the next frame of `e` no one has taken; false when there is none.
  bool playFrame(Expansion& e, Player& player, StatePool::Share& share) {
    const std::optional<std::uint32_t> i = e.claims.claim();
    if (!i) return false;
    (*play_)(player, share, (*pool_)[e.from], *i, e.outcomes[*i]);
    e.claims.played();
    return true;
  }

  // Plays one frame: of the state the search takes up now, else of the
  // first queued state with frames left; false when there is none.
  bool playOne(Player& player, StatePool::Share& share) {
    if (Expansion* u = urgent_.load(std::memory_order_acquire); u && playFrame(*u, player, share)) return true;
    for (;;) {
      std::size_t k = next_.load(std::memory_order_acquire);
      if (k >= queued_.load(std::memory_order_acquire)) return false;
      Expansion* e = queue_[k].load(std::memory_order_relaxed);
      if (playFrame(*e, player, share)) return true;
      next_.compare_exchange_weak(k, k + 1, std::memory_order_acq_rel);
    }
  }

  bool workWaits() const {
    if (next_.load(std::memory_order_relaxed) < queued_.load(std::memory_order_relaxed)) return true;
    const Expansion* u = urgent_.load(std::memory_order_acquire);
    return u && u->claims.anyLeft();
  }

  void work(std::size_t i) {
    std::uint32_t seen = round_.load();
    for (;;) {
      if (stop_.load()) return;
      busy_.fetch_add(1);
      bool any = false;
      if (open_.load()) {
        StatePool::Share& share = pool_->share(i + 1);
        while (playOne(*players_[i], share)) any = true;
      }
      busy_.fetch_sub(1);
      if (any) continue;
      // Now and then the processor is offered to other work: on a busy
      // machine a thread that waits must not keep the search from running.
      int spin = 0;
      for (; spin < kIdleSpins && !stop_.load(std::memory_order_relaxed); ++spin) {
        if (open_.load(std::memory_order_relaxed) && workWaits()) break;
        if (spin % 64 == 63) std::this_thread::yield();
        else relax();
      }
      if (spin < kIdleSpins) continue;
      sleepers_.fetch_add(1, std::memory_order_seq_cst);
      if (!(open_.load() && workWaits()) && round_.load() == seen) round_.wait(seen);
      sleepers_.fetch_sub(1);
      seen = round_.load();
    }
  }

  std::vector<std::unique_ptr<Player>> players_;
  std::vector<std::thread> threads_;
  std::vector<Expansion*> free_;  // the search's, to be used again
  std::size_t live_ = 0;
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<Expansion*[], Free> results_;  // the search's: the expansion of each queued node
  std::unique_ptr<std::atomic<Expansion*>[], Free> queue_;  // every node is queued once at most
  StatePool* pool_ = nullptr;
  const Play* play_ = nullptr;
  // Each in a cache line of its own: the search writes some, the threads
  // others, and every thread reads them all the time.
  alignas(64) std::atomic<std::size_t> queued_{0};
  alignas(64) std::atomic<std::size_t> next_{0};
  alignas(64) std::atomic<Expansion*> urgent_{nullptr};  // the state the search takes up now
  alignas(64) std::atomic<std::uint32_t> round_{0};
  alignas(64) std::atomic<int> sleepers_{0};
  alignas(64) std::atomic<int> busy_{0};
  alignas(64) std::atomic<bool> open_{false}, stop_{false};
};

// What one search runs on: a game of its own and the threads that play
// frames for it, and what its last search found.
struct Searcher {
  Searcher(const WorldData& world, std::uint32_t seed, Tables& tables, std::size_t threads) : player(world, seed, tables) {
    if (threads > 1) helpers = std::make_unique<Helpers>(threads - 1, world, seed, tables);
    if (helpers && helpers->threads() == 0) helpers.reset();
  }
  Player player;
  std::unique_ptr<Helpers> helpers;
  std::size_t lastNodes = 0;  // the states the last search kept
  bool exhausted = false;     // the last search that failed had seen every state it could reach
};

class Solver {
 public:
  // Queued states waiting to be taken up at most: each holds its frames' states.
  static constexpr std::size_t kMostQueued = 8192;
  // Searches at once at most: each keeps its states.
  static constexpr std::size_t kMostSearches = 2;
  Solver(const WorldData& world, const SolveOptions& o)
      : options_(o), world_(world), threads_(o.threads != 0 ? o.threads : std::max(1u, std::thread::hardware_concurrency())),
        main_(world, o.seed, tables_, threads_) {
    start_ = main_.player.capture();
    for (int y = 1; y <= kWorldHeight; ++y)
      for (int x = 1; x <= kWorldWidth; ++x)
        for (int r = 1; r <= kRoomRows; ++r) {
          const std::string& row = world.row(x, y, r);
          if (row.find('1') != std::string::npos || row.find('2') != std::string::npos)
            blinking_[static_cast<std::size_t>((y - 1) * kWorldWidth + (x - 1))] = true;
        }
    roomGraph(world);
  }

  const MapVersion& mapOf(const State& s) const { return tables_.maps[s.map]; }

  // A cell of room (x, y) as the state holds it: in the room map for the
  // room of play, else in the store.
  char storeCell(const State& s, int x, int y, int row, int column) const {
    const StoreVersion& store = tables_.stores[s.store];
    return tables_.rooms[store.rooms[static_cast<std::size_t>((y - 1) * kWorldWidth + (x - 1))]].at(row, column);
  }
  char cellOf(const State& s, int x, int y, int row, int column) const {
    if (x == roundHalfEven(s.g.roomX) && y == roundHalfEven(s.g.roomY)) return mapOf(s).map.at(row, column);
    return storeCell(s, x, y, row, column);
  }

  std::uint64_t hash(const State& s) const {
    const GameState& g = s.g;
    // Only what the coming frames can tell apart: the command matters only on a
    // conveyor (elsewhere the keys set it anew), the safe jump's direction and
    // the ground memory only while one runs, and its count only up to 11.
    const bool belt = g.onConveyor == 1, safe = s.v.safeStep != 0;
    // The energy is left out: a state with more energy does all that one with
    // less does, so the search keeps the best energy seen per state instead.
    // Nor the score, but for whether it opens the barrier: coins taken or not
    // leave the motion alike.
    struct Key {
      Single f[18];
      std::uint64_t map, flags, store;
    } key{{g.roomX, g.roomY, g.playerX, g.playerY, g.jumping, g.falling, g.riseStep, g.windupStep, g.onConveyor,
           g.score >= 23000 ? 1.0f : 0.0f, g.lives, g.jumpHeight, std::min<Single>(s.v.safeStep, 11),
           safe ? s.v.safeDir : 0, safe ? s.v.wasGrounded : 0, belt ? static_cast<Single>(s.v.moveCommand) : 0,
           blinks(roundHalfEven(g.roomX), roundHalfEven(g.roomY)) ? s.v.objectTick : -1.0f, 0},
          mapOf(s).shape, tables_.flags[s.flags].digest, tables_.stores[s.store].shape};
    static_assert(sizeof(Key) == 18 * sizeof(Single) + 3 * sizeof(std::uint64_t), "no padding in a hashed key");
    return digest(&key, sizeof key);
  }

  bool reached(const Goal& goal, const State& from, const State& to) const {
    switch (goal.kind) {
      case Goal::Progress:
        return to.g.score > from.g.score || to.g.jumpHeight != from.g.jumpHeight;
      case Goal::EnterRoom:
        return roundHalfEven(to.g.roomX) == goal.roomX && roundHalfEven(to.g.roomY) == goal.roomY;
      case Goal::TakeCell:
        return cellOf(to, goal.roomX, goal.roomY, goal.row, goal.column) == '.';
      case Goal::Win:
        return false;
    }
    return false;
  }

  std::vector<Target> targetsOf(const State& s, const Goal& goal) const {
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
            for (int c = 1; c <= kRoomColumns && isPlay(x, y); ++c)
              if (wanted.find(cellOf(s, x, y, r, c)) != std::string::npos) out.push_back({x, y, r, c});
    }
    return out;
  }

  // Frames at least needed, roughly, to reach the nearest target: the figure
  // moves 2 pixels a frame sideways and 5 up or down, across rooms as within one.
  static double estimate(const State& s, const std::vector<Target>& targets) { return estimate(s, pointsOf(targets)); }
  // The same with the points in the order of their x: only the points
  // nearer across than the best so far are looked at.
  static double estimate(const State& s, const std::vector<Point>& points) {
    if (points.empty()) return 0;
    const double x = (s.g.roomX - 1) * 300.0 + s.g.playerX, y = (s.g.roomY - 1) * 180.0 + s.g.playerY;
    const auto at = std::lower_bound(points.begin(), points.end(), x, [](const Point& p, double v) { return p.x < v; });
    double best = 1e18;
    for (auto it = at; it != points.end() && (it->x - x) / 2.0 < best; ++it)
      best = std::min(best, std::max((it->x - x) / 2.0, std::abs(it->y - y) / 5.0));
    for (auto it = at; it != points.begin() && (x - (it - 1)->x) / 2.0 < best;) {
      --it;
      best = std::min(best, std::max((x - it->x) / 2.0, std::abs(it->y - y) / 5.0));
    }
    return best;
  }
  // Where targets lie, in pixels across the whole grid of rooms, in the order of their x.
  static std::vector<Point> pointsOf(const std::vector<Target>& targets) {
    std::vector<Point> out;
    for (const Target& t : targets)
      out.push_back({(t.x - 1) * 300.0 + (t.column - 1) * 10.0 - 4, (t.y - 1) * 180.0 + (t.row - 1) * 10.0});
    std::sort(out.begin(), out.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    return out;
  }
  bool blinks(long x, long y) const {
    return x >= 1 && x <= kWorldWidth && y >= 1 && y <= kWorldHeight && blinking_[static_cast<std::size_t>((y - 1) * kWorldWidth + (x - 1))];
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

  // The frames from `s` with every key the state allows, and what the search
  // asks of each; on any thread, with that thread's game.
  // A search kept to one room drops every state that leaves it, but for
  // the room it is going to.
  static bool keptIn(const Expansion::Outcome& o, const SearchGoal& sg) {
    if (!sg.keepTo) return true;
    const bool inside = o.roomX == sg.keepTo->first && o.roomY == sg.keepTo->second;
    const bool goingThere = sg.goal.kind == Goal::EnterRoom && o.roomX == sg.goal.roomX && o.roomY == sg.goal.roomY;
    return inside || goingThere;
  }
  // Whether the figure stands where the next frame may take it into the
  // next room: at 285 or more or at 5 or less across, 165 or more or 5 or
  // less down. A guess only; the frame itself says.
  static bool atTheEdge(const State& s) {
    const GameState& g = s.g;
    return g.lifeLost == 0 && g.lives >= 0 && (g.playerX >= 285 || g.playerX <= 5 || g.playerY >= 165 || g.playerY <= 5);
  }

  // How many frames a state has: one for each key it allows.
  static std::uint32_t framesFrom(const State& s) {
    if (s.g.lifeLost == 1) return 1;
    return s.g.onConveyor == 1 ? static_cast<std::uint32_t>(std::size(kConveyorActions))
                               : static_cast<std::uint32_t>(std::size(kActions));
  }
  // Frame `i` from `s` and what the search asks of it; on any thread, with
  // that thread's game.
  void playOutcome(Player& player, StatePool::Share& share, const State& s, const SearchGoal& sg, std::size_t i,
                   Expansion::Outcome& o) const {
    const unsigned action = (s.g.onConveyor == 1 && s.g.lifeLost != 1 ? kConveyorActions : kActions)[i];
    std::uint64_t wonTick = 0;
    auto next = player.step(s, action, 0, o.won, wonTick);
    o.alive = next.has_value();
    if (!o.alive) return;
    const State& n = next->s;
    o.action = static_cast<std::uint8_t>(action);
    o.energy = n.g.energy;
    o.roomX = static_cast<std::int32_t>(roundHalfEven(n.g.roomX));
    o.roomY = static_cast<std::int32_t>(roundHalfEven(n.g.roomY));
    o.hash = hash(n);
    o.estimate = estimate(n, sg.targets);
    o.reached = reached(sg.goal, s, n);
    o.frames = static_cast<std::uint8_t>(framesFrom(n));
    o.edge = atTheEdge(n);
    o.place = share.put(n);
  }
  // A search kept to one room: when the frame without keys from a state at
  // the edge leaves the room for one the search drops, every other key's
  // frame would leave it too.
  static bool leavesForGood(bool atEdge, const SearchGoal& sg, const Expansion& e) {
    return e.count > 1 && sg.keepTo && e.outcomes[0].alive && atEdge && !keptIn(e.outcomes[0], sg);
  }
  // The frames from `s` with every key the state allows, and what the search
  // asks of each.
  void expand(Player& player, StatePool::Share& share, const State& s, const SearchGoal& sg, Expansion& e) const {
    e.count = framesFrom(s);
    for (std::size_t i = 0; i < e.count; ++i) {
      Expansion::Outcome& o = e.outcomes[i];
      playOutcome(player, share, s, sg, i, o);
      if (i == 0 && leavesForGood(atTheEdge(s), sg, e)) {
        share.give(o.place);
        for (std::size_t k = 0; k < e.count; ++k) e.outcomes[k].alive = false;
        return;
      }
    }
  }
  // The same for frames played by several threads, once all are played.
  // `atEdge`: whether the state they come from is at the edge of the room.
  static void settle(bool atEdge, const SearchGoal& sg, Expansion& e, StatePool::Share& share) {
    if (!leavesForGood(atEdge, sg, e)) return;
    for (std::size_t k = 0; k < e.count; ++k)
      if (e.outcomes[k].alive) {
        share.give(e.outcomes[k].place);
        e.outcomes[k].alive = false;
      }
  }

  // Best first over the keys of every frame from `start` until the goal
  // holds; the path of nodes from the start, or nothing. On `on` if given,
  // else on the solver's own game and threads.
  std::optional<std::vector<Node>> search(const State& start, const Goal& goal, bool& won, std::uint64_t& wonTick,
                                         std::size_t limit = 0, Searcher* on = nullptr) {
    if (limit == 0) limit = options_.nodeLimit;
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
    Searcher& sr = on ? *on : main_;
    Player& player = sr.player;
    Helpers* helpers = sr.helpers.get();
    StatePool pool(helpers ? helpers->threads() + 1 : 1);
    StatePool::Share& share = pool.share(0);
    nodes.push_back({-1, 0, share.put(start), 0, static_cast<std::uint8_t>(framesFrom(start)), atTheEdge(start)});
    SeenStates seen;
    {
      Single energy = start.g.energy;
      seen.insert(hash(start), energy);
    }
    const SearchGoal sg{goal, start, pointsOf(targetsOf(start, goal)), keepTo_};
    OpenQueue queue;
    queue.push({2 * estimate(start, sg.targets), 0, 0});
    won = false;
    struct Stats {
      Searcher& sr;
      std::vector<Record>& nodes;
      ~Stats() { sr.lastNodes = nodes.size(); }
    } stats{sr, nodes};
    const Helpers::Play playOn = [this, &sg](Player& p, StatePool::Share& sh, const State& s, std::size_t i,
                                             Expansion::Outcome& o) { playOutcome(p, sh, s, sg, i, o); };
    struct Ending {
      Helpers* helpers;
      ~Ending() {
        if (helpers) helpers->end();
      }
    } ending{helpers};
    if (helpers) helpers->begin(limit + 2, pool, playOn);
    const std::size_t lookAhead = helpers ? std::min<std::size_t>(4 * (helpers->threads() + 1), 64) : 0;
    std::vector<Open> best;
    Expansion local;
    // The path to node `at`, played again from the start: the same frames.
    auto pathTo = [&](std::int64_t at) {
      std::vector<unsigned> actions;
      for (std::int64_t p = at; p > 0; p = nodes[static_cast<std::size_t>(p)].parent)
        actions.push_back(nodes[static_cast<std::size_t>(p)].action);
      std::reverse(actions.begin(), actions.end());
      std::vector<Node> path;
      State s = start;
      for (unsigned a : actions) {
        bool w = false;
        std::uint64_t wt = 0;
        auto next = player.step(s, a, static_cast<std::int64_t>(path.size()) - 1, w, wt);
        if (!next) throw std::logic_error("a way of the search does not play again");
        path.push_back(*next);
        s = next->s;
        won = w;
        wonTick = wt;
      }
      return path;
    };
    while (!queue.empty()) {
      const std::int64_t at = queue.top().node & ~OpenQueue::kMark;
      queue.pop();
      const Record here = nodes[static_cast<std::size_t>(at)];
      const std::uint64_t d = here.depth + 1;
      Expansion* played = nullptr;
      if (!helpers) {
        expand(player, share, pool[here.place], sg, local);
      } else {
        // The good states near the top of the heap are queued for the
        // threads, as many as can wait.
        if (helpers->live() < kMostQueued) {
          bool any = false;
          queue.markTop(lookAhead, [&](std::uint32_t node) {
            const Record& r = nodes[node];
            helpers->queue(node, r.place, r.frames);
            any = true;
          });
          if (any) helpers->wake();
        }
        played = helpers->take(at, here.place, here.frames, player, share);
        settle(here.edge, sg, *played, share);
      }
      struct Release {
        Helpers* helpers;
        Expansion* played;
        ~Release() {
          if (played) helpers->release(played);
        }
      } release{helpers, played};
      const Expansion& e = played ? *played : local;
      for (std::size_t i = 0; i < e.count; ++i)
        if (e.outcomes[i].alive) seen.prefetch(e.outcomes[i].hash);
      share.give(here.place);
      std::optional<std::vector<Node>> found;
      bool full = false;
      for (std::size_t i = 0; i < e.count && !found && !full; ++i) {
        const Expansion::Outcome& o = e.outcomes[i];
        if (!o.alive) continue;
        bool kept = false;
        struct Keep {
          StatePool::Share& share;
          std::uint32_t place;
          bool& kept;
          ~Keep() {
            if (!kept) share.give(place);
          }
        } keep{share, o.place, kept};
        if (!keptIn(o, sg)) continue;
        // A goal reached with the energy nearly spent is no way on, unless
        // the energy was that low already.
        const bool fit = o.energy >= 20 || o.energy >= start.g.energy;
        // Taking the chest ends the game: that is the goal only when it is the goal.
        if (o.won && goal.kind != Goal::Win) continue;
        if (o.won || (fit && o.reached)) {
          nodes.push_back({static_cast<std::int32_t>(at), static_cast<std::uint32_t>(d), 0, o.action, 0, false});
          found = pathTo(static_cast<std::int64_t>(nodes.size() - 1));
          break;
        }
        Single energy = o.energy;
        if (!seen.insert(o.hash, energy)) {
          // `energy` is the one kept for the state.
          if (energy >= o.energy) continue;
          seen.update(o.hash, o.energy);
        }
        if (nodes.size() >= limit) {
          full = true;
          break;
        }
        // Energy spent on spikes counts as frames too, so that a way round them wins.
        const double f = static_cast<double>(d) + 2 * o.estimate + 6.0 * std::max<double>(0, start.g.energy - o.energy);
        kept = true;
        nodes.push_back({static_cast<std::int32_t>(at), static_cast<std::uint32_t>(d), o.place, o.action, o.frames, o.edge});
        static_assert(sizeof(Record) == 16);
        queue.push({f, static_cast<std::uint32_t>(d), static_cast<std::uint32_t>(nodes.size() - 1)});
      }
      if (found) return found;
      if (full) {
        sr.exhausted = false;
        return std::nullopt;
      }
    }
    sr.exhausted = true;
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
    State now = start_;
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
      // The detours into every room the game did not enter, found at once;
      // a room entered by an earlier short game needs none.
      std::vector<std::pair<int, int>> away;
      for (auto [x, y] : playRooms_)
        if (!entered.count({x, y})) away.push_back({x, y});
      const std::vector<Detour> ways = detours(path, away);
      for (std::size_t r = 0; r < away.size(); ++r) {
        const auto [x, y] = away[r];
        if (entered.count({x, y})) continue;
        const Detour& way = ways[r];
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
      if (!found && main_.exhausted) {
        log("nothing more can be reached from room (" + formatNumber(now.g.roomX) + ", " + formatNumber(now.g.roomY) +
            "): " + std::to_string(main_.lastNodes) + " states");
        break;
      }
      if (!found) {
        std::vector<Target> targets = targetsOf(now, any);
        // Keys, the spring and the gem first: they open the way and give the most.
        auto rank = [&](const Target& t) {
          const char ch = cellOf(now, t.x, t.y, t.row, t.column);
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
              std::to_string(t.column) + " not found within " + std::to_string(main_.lastNodes) + " states" +
              (main_.exhausted ? " (all that can be reached)" : ""));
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
          " (" + std::to_string(main_.lastNodes) + " states)");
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
                "\" not found within " + std::to_string(main_.lastNodes) + " states");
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
            std::to_string(main_.lastNodes) + " states" + (attempt == 0 ? "; once more without the coins" : ""));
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
  using Detour = std::optional<std::pair<std::size_t, std::vector<Node>>>;
  Detour detour(const std::vector<Node>& path, int x, int y) {
    for (std::size_t i : nearStates(path, [&](long rx, long ry) { return roomDistance(rx, ry, x, y) <= 2; })) {
      bool w = false;
      std::uint64_t t = 0;
      if (auto way = search(path[i].s, Goal{Goal::EnterRoom, x, y}, w, t, options_.nodeLimit / 4))
        return std::pair<std::size_t, std::vector<Node>>{i, *way};
    }
    return std::nullopt;
  }

  // The detours into several rooms, the same as one by one, found by
  // several searches at once, each on threads of its own. Every search
  // from the frames a detour tries is made, unless one from an earlier
  // frame already found a way: a detour takes the first way in its order.
  std::vector<Detour> detours(const std::vector<Node>& path, const std::vector<std::pair<int, int>>& rooms) {
    std::vector<Detour> out(rooms.size());
    struct Job {
      std::size_t room, from;
    };
    std::vector<Job> jobs;
    for (std::size_t r = 0; r < rooms.size(); ++r) {
      const int x = rooms[r].first, y = rooms[r].second;
      for (std::size_t i : nearStates(path, [&](long rx, long ry) { return roomDistance(rx, ry, x, y) <= 2; }))
        jobs.push_back({r, i});
    }
    const std::size_t searches = std::min({jobs.size(), threads_, kMostSearches});
    if (searches <= 1) {
      for (std::size_t r = 0; r < rooms.size(); ++r) out[r] = detour(path, rooms[r].first, rooms[r].second);
      return out;
    }
    std::vector<std::optional<std::vector<Node>>> ways(jobs.size());
    // For each room, the first job that found a way so far.
    std::vector<std::atomic<std::size_t>> first(rooms.size());
    for (auto& f : first) f.store(jobs.size());
    std::atomic<std::size_t> next{0};
    std::mutex failure;
    std::exception_ptr error;
    auto work = [&] {
      try {
        Searcher on(world_, options_.seed, tables_, std::max<std::size_t>(1, threads_ / searches));
        for (std::size_t k; (k = next.fetch_add(1)) < jobs.size();) {
          const Job& job = jobs[k];
          if (first[job.room].load() < k) continue;
          bool w = false;
          std::uint64_t t = 0;
          const auto [x, y] = rooms[job.room];
          ways[k] = search(path[job.from].s, Goal{Goal::EnterRoom, x, y}, w, t, options_.nodeLimit / 4, &on);
          if (!ways[k]) continue;
          for (std::size_t f = first[job.room].load(); k < f && !first[job.room].compare_exchange_weak(f, k);) {
          }
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(failure);
        if (!error) error = std::current_exception();
        next.store(jobs.size());
      }
    };
    // One search runs here, the others on threads of their own, as many as
    // can be started: each takes the next job until none is left.
    std::vector<std::thread> threads;
    try {
      for (std::size_t i = 1; i < searches; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (auto& t : threads) t.join();
    if (error) std::rethrow_exception(error);
    for (std::size_t r = 0; r < rooms.size(); ++r)
      if (const std::size_t k = first[r].load(); k < jobs.size()) out[r] = std::pair<std::size_t, std::vector<Node>>{jobs[k].from, *ways[k]};
    return out;
  }

  void report(const std::vector<Node>& path, SolveResult& result) {
    std::set<std::pair<int, int>> entered{{1, 1}};
    for (const Node& n : path) entered.insert({roundHalfEven(n.s.g.roomX), roundHalfEven(n.s.g.roomY)});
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
    std::vector<std::pair<int, int>> away;  // the rooms of play the game did not enter
    for (auto [x, y] : playRooms_)
      if (!entered.count({x, y})) away.push_back({x, y});
    const std::vector<Detour> ways = detours(path, away);
    for (auto [x, y] : playRooms_) {
      const auto it = std::find(away.begin(), away.end(), std::pair<int, int>{x, y});
      bool ok = it == away.end() || ways[static_cast<std::size_t>(it - away.begin())].has_value();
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
  Tables tables_;
  const WorldData& world_;
  std::size_t threads_;  // the threads the solver uses
  Searcher main_;        // what the searches run on, one after the other
  State start_;
  std::optional<std::pair<long, long>> keepTo_;  // the room a search is kept to
  std::vector<std::vector<int>> distance_;
  std::array<bool, kRoomCount> blinking_{};  // rooms with tiles that blink
  std::vector<std::pair<int, int>> playRooms_;
  std::vector<Special> specials_;
};

}  // namespace

SolveResult solveWorld(const WorldData& world, const SolveOptions& options, bool withReport) {
  Solver solver(world, options);
  return solver.run(withReport);
}

}  // namespace tamrik
