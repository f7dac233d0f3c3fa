// SPDX-License-Identifier: GPL-2.0-or-later
// A game of its own that the search plays frames on: it takes up any state,
// plays one frame from it with the keys given, and tells the state after it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "game/game.h"
#include "pc/pc.h"
#include "solver/solver_host.h"
#include "solver/state.h"
#include "solver/version_tables.h"
#include "world/world_text.h"

namespace tamrik::solver {

// A game the search plays its frames on. Each thread has one; a frame from a
// state depends on nothing but the state and the keys.
class FramePlayer {
 public:
  FramePlayer(const WorldData& world, std::uint32_t seed, VersionTables& tables);

  // The state of the game now: at the start, the first frame of the new game.
  State capture() const;

  // One frame from `from` with `action` held; nothing when the figure lost a
  // life or the game could not go on.
  std::optional<Node> step(const State& from, unsigned action, std::int64_t parent, bool& won, std::uint64_t& wonTick);

 private:
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;

  // The game as `state` holds it, with the keyboard of play.
  void restore(const State& state);

  VersionTables& tables_;
  SolverHost host_;
  Pc pc_;
  Game game_;
  std::uint32_t loadedMap_ = 0, loadedFlags_ = 0, loadedStore_ = 0;
  std::array<std::uint32_t, kRoomCount> loadedRooms_{};
  bool clean_ = true;  // the game holds the loaded map and tile classes
};

}  // namespace tamrik::solver
