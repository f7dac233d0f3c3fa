// SPDX-License-Identifier: GPL-2.0-or-later
// The hash the search tells states apart by: only what the coming frames can
// tell apart goes into it.
#pragma once

#include <array>
#include <cstdint>

#include "solver/state.h"
#include "solver/version_tables.h"
#include "world/world_text.h"

namespace tamrik::solver {

class StateHasher {
 public:
  StateHasher(const WorldData& world, const VersionTables& tables);

  // Equal for two states whose coming frames are alike, but for the energy
  // and the score.
  std::uint64_t hash(const State& state) const;

 private:
  // Whether room (x, y) has tiles that blink: there the frame's count of
  // objects matters too.
  bool blinks(long x, long y) const;

  const VersionTables& tables_;
  std::array<bool, kRoomCount> blinking_{};  // rooms with tiles that blink
};

}  // namespace tamrik::solver
