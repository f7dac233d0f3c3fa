// SPDX-License-Identifier: GPL-2.0-or-later
// The parts of a game that states share: versions of the room map, of the
// tile classes, of each stored room and of the whole room store, each kept
// once under a number, and the cells of a room as a state holds them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "solver/state.h"
#include "world/rooms.h"

namespace tamrik::solver {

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

// Every version of the shared parts, for all the games of a solver.
struct VersionTables {
  Versions<MapVersion> maps;
  Versions<FlagsVersion> flags;
  Versions<RoomVersion> rooms;
  Versions<StoreVersion> stores;

  std::uint32_t internMap(const RoomMap& map);
  std::uint32_t internFlags(const TileFlags& tileFlags);
  // Room (x, y) as the store holds it.
  std::uint32_t internRoom(const RoomStore& store, int x, int y);
  // A store of the given room versions, one for each room of the grid.
  std::uint32_t internStore(const std::array<std::uint32_t, kRoomCount>& ids);

  const MapVersion& mapOf(const State& state) const { return maps[state.map]; }
  // A cell of room (x, y) as the state holds it: in the room map for the
  // room of play, else in the store.
  char storeCell(const State& state, int x, int y, int row, int column) const;
  char cellOf(const State& state, int x, int y, int row, int column) const;
};

}  // namespace tamrik::solver
