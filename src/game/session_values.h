// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "pc/game_event.h"
#include "pc/numeric.h"

namespace tamrik {

// The values that live for one session only and are not saved.
struct SessionValues {
  Single spikeDamage = 2;
  Single ceilingDamage = 5;
  Single energyBonus = 25;
  Single objectPeriod = 50;
  Single riseSpeed = 5;
  Single fallSpeed = 5;
  Single walkSpeed = 2;
  Single windupFrames = 5;
  Single objectTick = 0;
  MoveCommand moveCommand = MoveCommand::None;
  Single jumpReq = 0;
  Single safeStep = 0;
  Single safeDir = 0;
  Single wasGrounded = 0;
  // For the trace: frames begun in this session and red flashes of this frame.
  std::uint64_t frame = 0;
  int flashes = 0;
  // The tick at which this frame last read the held keys (for tools that
  // write key scripts); 0 when it has not read them.
  std::uint64_t keysReadTick = 0;
  // Whether the figure stands on the screen now: each exclusive-or placing
  // turns it over, clearing the screen takes it away. A redraw of the game
  // screen in the middle of a frame puts it back when it was there.
  bool figureShown = false;
};

}  // namespace tamrik
