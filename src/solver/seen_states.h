// SPDX-License-Identifier: GPL-2.0-or-later
// The states a search has seen, by hash, each with the best energy it was
// seen with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/numeric.h"

namespace tamrik::solver {

// The energy best seen for each hashed state: open addressing, the key and
// its energy side by side.
class SeenStates {
 public:
  SeenStates() { resize(1 << 12); }
  // Inserts the state with its energy; false when it was there, with
  // `energy` set to the energy kept for it.
  bool insert(std::uint64_t key, Single& energy);
  // The energy kept for a state that was there.
  void update(std::uint64_t key, Single energy);
  // Asks the memory for where a key will be looked for.
  void prefetch(std::uint64_t key) const { __builtin_prefetch(&entries_[slot(key)]); }

 private:
  struct Entry {
    std::uint64_t key;
    Single energy;
  };
  std::size_t slot(std::uint64_t key) const { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  void resize(std::size_t size);

  std::vector<Entry> entries_;
  std::size_t count_ = 0, mask_ = 0;
  int shift_ = 64;
  bool zeroUsed_ = false;
  Single zeroEnergy_ = 0;
};

}  // namespace tamrik::solver
