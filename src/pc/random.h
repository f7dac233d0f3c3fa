// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "pc/numeric.h"

namespace tamrik {

// The game's random source: uniform single values in [0, 1) with 24 bits each,
// so every value is exact in single precision. A seed repeats a run exactly.
class Random {
 public:
  static constexpr std::uint32_t kDefaultSeed = 0x50000;
  explicit Random(std::uint32_t seed = kDefaultSeed) : state_(seed) {}
  Single next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<Single>(state_ >> 8) / 16777216.0f;
  }
  // A whole number below n: floor(r x n).
  int below(int n) { return static_cast<int>(std::floor(next() * static_cast<Single>(n))); }

 private:
  std::uint32_t state_;
};

}  // namespace tamrik
