// SPDX-License-Identifier: GPL-2.0-or-later
// The keys the solver holds for a frame: the sets of keys it tries, and the
// names they have in a headless key script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "pc/keyboard.h"

namespace tamrik::solver {

// The menu of a replay waits from the end of the title (18 + 64 ticks); the
// new game is chosen one tick later, and the session starts then.
inline constexpr std::uint64_t kNewGameTick = 83;

// What the keys of one frame can be.
enum Key : unsigned { kLeft = 1, kRight = 2, kJump = 4, kSafeLeft = 8, kSafeRight = 16 };
// The safe jumps of keypad 7 and 9 are left out: a jump with an arrow held
// reaches every place a safe jump does and more, and leaving them out keeps the
// safe jump's count out of every state.
inline constexpr unsigned kActions[] = {0, kLeft, kRight, kJump, kLeft | kJump, kRight | kJump};
// On a conveyor the arrows do nothing: only the jump is tried.
inline constexpr unsigned kConveyorActions[] = {0, kJump};
inline constexpr std::size_t kMostActions = std::size(kActions);

// A key of a frame: its scan code, and its name in a key script.
struct KeyName {
  unsigned bit;
  int scan;
  const char* name;
};
inline constexpr KeyName kKeyNames[] = {
    {kLeft, scan::kLeft, "left"}, {kRight, scan::kRight, "right"}, {kJump, scan::kSpace, "space"},
    {kSafeLeft, scan::kHome, "kp7"}, {kSafeRight, scan::kPgUp, "kp9"}};

}  // namespace tamrik::solver
