// SPDX-License-Identifier: GPL-2.0-or-later
// The shared versions of a game's room map, tile classes and room store,
// and the cells of a room as a state holds them.
#include "solver/version_tables.h"

#include "world/legend.h"
#include "pc/numeric.h"
#include "solver/digest.h"

namespace tamrik::solver {

namespace {

// The digest of a room's cells with coins taken as empty cells: what the
// figure's motion can tell apart.
std::uint64_t shapeOf(const char* cells, std::size_t count) {
  // `count` must not exceed kRoomRows * kRoomColumns, the size of this buffer; only the first
  // `count` bytes go into the digest.
  std::array<char, kRoomRows * kRoomColumns> shape{};
  for (std::size_t i = 0; i < count; ++i) shape[i] = cells[i] == Tile::Coin || cells[i] == Tile::CoinSecondPhase ? Tile::Empty : cells[i];
  return digest(shape.data(), count);
}

}  // namespace

std::uint32_t VersionTables::internMap(const RoomMap& map) {
  MapVersion version{map, 0};
  std::array<char, kRoomRows * kRoomColumns> cells{};
  for (int r = 1; r <= kRoomRows; ++r)
    for (int c = 1; c <= kRoomColumns; ++c) cells[static_cast<std::size_t>((r - 1) * kRoomColumns + c - 1)] = map.at(r, c);
  // Filled in before interning, because the table keeps a copy of `version`; MapVersion::same
  // compares the map alone, so the shape plays no part in the match.
  version.shape = shapeOf(cells.data(), cells.size());
  // Keyed by the full content, coins included: maps that differ by one coin get two numbers but
  // share a shape, which is what StateHasher reads.
  return maps.intern(version, digest(&map, sizeof map));
}

std::uint32_t VersionTables::internFlags(const TileFlags& tileFlags) {
  const std::uint64_t tileDigest = digest(&tileFlags, sizeof tileFlags);
  return flags.intern(FlagsVersion{tileFlags, tileDigest}, tileDigest);
}

std::uint32_t VersionTables::internRoom(const RoomStore& store, int x, int y) {
  RoomVersion version{};
  // Rows count from 1 and cells from 0, so row 2 starts at cell kRoomColumns.
  for (int r = 1; r <= kRoomRows; ++r)
    std::memcpy(&version.cells[static_cast<std::size_t>((r - 1) * kRoomColumns)], store.row(x, y, r).data(), kRoomColumns);
  version.shape = shapeOf(version.cells.data(), version.cells.size());
  return rooms.intern(version, digest(version.cells.data(), version.cells.size()));
}

std::uint32_t VersionTables::internStore(const std::array<std::uint32_t, kRoomCount>& ids) {
  StoreVersion version{ids, 0};
  std::array<std::uint64_t, kRoomCount> shapes{};
  // Each id must already come from internRoom, since its shape is looked up here.
  for (std::size_t i = 0; i < ids.size(); ++i) shapes[i] = rooms[ids[i]].shape;
  // Made from the shapes, not the ids, so a coin taken in a stored room changes the store's number
  // but not its shape.
  version.shape = digest(shapes.data(), sizeof shapes);
  return stores.intern(version, digest(ids.data(), sizeof ids));
}

char VersionTables::storeCell(const State& state, int x, int y, int row, int column) const {
  const StoreVersion& store = stores[state.store];
  // x and y count from 1: room (1, 1) is entry 0 and room (1, 2) is entry kWorldWidth.
  return rooms[store.rooms[static_cast<std::size_t>((y - 1) * kWorldWidth + (x - 1))]].at(row, column);
}

char VersionTables::cellOf(const State& state, int x, int y, int row, int column) const {
  // The game keeps its room numbers as Single, hence the rounding before they are compared.
  if (x == roundHalfEven(state.game.roomX) && y == roundHalfEven(state.game.roomY)) return mapOf(state).map.at(row, column);
  return storeCell(state, x, y, row, column);
}

}  // namespace tamrik::solver
