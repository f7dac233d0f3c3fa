// SPDX-License-Identifier: GPL-2.0-or-later
// The game the search plays its frames on: its start, one frame from any
// state, and the shared versions of what a frame changed.
#include "solver/frame_player.h"

#include <cstring>
#include <string>

#include "draw/sprites.h"
#include "pc/keyboard.h"
#include "pc/numeric.h"
#include "play/session.h"
#include "solver/frame_keys.h"
#include "world/world.h"

namespace tamrik::solver {

FramePlayer::FramePlayer(const WorldData& world, std::uint32_t seed, VersionTables& tables)
    : tables_(tables), pc_(host_), game_(pc_, seed, world) {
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

State FramePlayer::capture() const {
  return State{game_.state, game_.session, loadedMap_, loadedFlags_, loadedStore_, host_.clock};
}

std::optional<Node> FramePlayer::step(const State& from, unsigned action, std::int64_t parent, bool& won,
                                      std::uint64_t& wonTick) {
  restore(from);
  Keyboard& keyboard = pc_.keyboard;
  for (const auto& key : kKeyNames)
    if (action & key.bit) keyboard.keyDown(key.scan, "");
  const Single lives = game_.state.lives;
  const long roomX = roundHalfEven(game_.state.roomX), roomY = roundHalfEven(game_.state.roomY);
  won = false;
  bool ended = false;
  try {
    ended = playFrame(game_).has_value();
  } catch (const Won& reachedChest) {
    won = true;
    wonTick = reachedChest.tick;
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

void FramePlayer::restore(const State& state) {
  game_.state = state.game;
  game_.session = state.session;
  // A frame that ended well left the game holding its versions; any other
  // may have changed the map and the tile classes in place.
  if (!clean_ || state.map != loadedMap_) {
    game_.world.map = tables_.maps[state.map].map;
    loadedMap_ = state.map;
  }
  if (!clean_ || state.flags != loadedFlags_) {
    game_.world.flags = tables_.flags[state.flags].flags;
    loadedFlags_ = state.flags;
  }
  clean_ = true;
  if (state.store != loadedStore_) {
    const StoreVersion& store = tables_.stores[state.store];
    for (std::size_t i = 0; i < loadedRooms_.size(); ++i) {
      if (loadedRooms_[i] == store.rooms[i]) continue;
      const RoomVersion& room = tables_.rooms[store.rooms[i]];
      const long x = static_cast<long>(i % kWorldWidth) + 1, y = static_cast<long>(i / kWorldWidth) + 1;
      for (int r = 1; r <= kRoomRows; ++r)
        game_.world.store.setRow(x, y, r, std::string(&room.cells[static_cast<std::size_t>((r - 1) * kRoomColumns)], kRoomColumns));
      loadedRooms_[i] = store.rooms[i];
    }
    loadedStore_ = state.store;
  }
  host_.clock = state.clock;
  host_.slotScreen = false;
  host_.escTick = 0;
  // The keyboard of play: the game's handler has it, nothing held or typed,
  // no empty polls counted.
  Keyboard& keyboard = pc_.keyboard;
  keyboard.releaseAll();
  while (keyboard.keyWaiting()) (void)keyboard.takeKey();
  keyboard.installHandler();
  pc_.delay(0);
}

}  // namespace tamrik::solver
