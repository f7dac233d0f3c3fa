// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in world's planned ways through its rooms: the way that wins,
// and the same with side trips into every room of play.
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
// The planned way with side trips into the rooms it passes by: "*" legs go
// on to the next leg's room by whatever way there is.
const std::vector<Leg>& builtInTour();

}  // namespace tamrik::solver
