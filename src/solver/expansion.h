// SPDX-License-Identifier: GPL-2.0-or-later
// The frames from one state of a search, one for each key tried, with what
// the search asks of each; shared out among the threads that play them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/numeric.h"
#include "solver/frame_claims.h"
#include "solver/frame_keys.h"

namespace tamrik::solver {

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

}  // namespace tamrik::solver
