// SPDX-License-Identifier: GPL-2.0-or-later
// The table of the states a search has seen: insertion, the energy kept,
// and the growing of the table.
#include "solver/seen_states.h"

namespace tamrik::solver {

bool SeenStates::insert(std::uint64_t key, Single& energy) {
  // The key 0 marks an empty entry: the state whose hash is 0 is kept aside.
  if (key == 0) {
    if (zeroUsed_) {
      energy = zeroEnergy_;
      return false;
    }
    zeroUsed_ = true;
    zeroEnergy_ = energy;
    return true;
  }
  if ((count_ + 1) * 4 > entries_.size() * 3) resize(entries_.size() * 2);
  std::size_t at = slot(key);
  while (entries_[at].key != 0) {
    if (entries_[at].key == key) {
      energy = entries_[at].energy;
      return false;
    }
    at = (at + 1) & mask_;
  }
  entries_[at] = {key, energy};
  ++count_;
  return true;
}

void SeenStates::update(std::uint64_t key, Single energy) {
  if (key == 0) {
    zeroEnergy_ = energy;
    return;
  }
  std::size_t at = slot(key);
  while (entries_[at].key != key) at = (at + 1) & mask_;
  entries_[at].energy = energy;
}

void SeenStates::resize(std::size_t size) {
  std::vector<Entry> entries(size, Entry{0, 0});
  mask_ = size - 1;
  shift_ = 64;
  for (std::size_t rest = size; rest > 1; rest >>= 1) --shift_;
  entries.swap(entries_);
  for (const Entry& entry : entries) {
    if (entry.key == 0) continue;
    std::size_t at = slot(entry.key);
    while (entries_[at].key != 0) at = (at + 1) & mask_;
    entries_[at] = entry;
  }
}

}  // namespace tamrik::solver
