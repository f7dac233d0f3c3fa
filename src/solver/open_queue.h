// SPDX-License-Identifier: GPL-2.0-or-later
// The open states of a search, best first, with a look at the good states
// near the top of the heap without taking them out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <queue>

namespace tamrik::solver {

// An open state of a search. Best first: frames so far plus twice the
// estimate; ties go to the deeper state.
struct Open {
  double cost;
  std::uint32_t depth;
  std::uint32_t node;
  bool operator<(const Open& other) const { return cost != other.cost ? cost > other.cost : depth < other.depth; }
};

// The open states of a search, best first: the standard heap, which also
// lets the good states near its top be looked through.
class OpenQueue : public std::priority_queue<Open> {
 public:
  // A mark kept with a node in the heap, which the order does not look at.
  static constexpr std::uint32_t kMark = 1u << 31;
  // Calls `visit` with each node not marked yet among the first `count`
  // places of the heap, and marks it. Those places hold good states, near
  // the best, and are looked through at little cost.
  template <typename Visit>
  void markTop(std::size_t count, Visit visit) {
    count = std::min(count, c.size());
    for (std::size_t i = 0; i < count; ++i)
      if (!(c[i].node & kMark)) {
        visit(c[i].node);
        c[i].node |= kMark;
      }
  }
};

}  // namespace tamrik::solver
