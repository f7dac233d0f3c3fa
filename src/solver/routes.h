// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in world's planned way through its rooms, the way that wins; a
// tour adds its side trips to it as detours.
#pragma once

#include <vector>

namespace tamrik::solver {

// A room of a planned way: the edge it is left by, and what must have been
// taken by then.
struct Leg {
  int x, y;
  char exit;  // 'r', 'l', 'b', 't'; '*': on to the next leg's room by any way; 'w': the chest
  const char* need;
};

// The way through the built-in world as its designer planned it.
const std::vector<Leg>& builtInRoute();

}  // namespace tamrik::solver
