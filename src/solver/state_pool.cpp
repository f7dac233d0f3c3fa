// SPDX-License-Identifier: GPL-2.0-or-later
// The pool of waiting states: places put and given back within a thread's
// share, given back across threads in batches.
#include "solver/state_pool.h"

#include <new>
#include <stdexcept>

namespace tamrik::solver {

std::uint32_t StatePool::Share::put(const State& state) {
  if (free_.empty()) refill();
  const std::uint32_t index = free_.back();
  free_.pop_back();
  (*this)[index] = state;
  return id_ << kIndexBits | index;
}

void StatePool::Share::give(std::uint32_t place) noexcept {
  const std::uint32_t owner = place >> kIndexBits;
  try {
    if (owner == id_) {
      free_.push_back(place & kIndexMask);
      return;
    }
    auto& back = returns_[owner];
    back.push_back(place & kIndexMask);
    if (back.size() >= kBatch) {
      pool_.shares_[owner]->receive(back);
      back.clear();
    }
  } catch (const std::bad_alloc&) {
    // The place is lost to this search; what the search finds stays the same.
  }
}

void StatePool::Share::receive(const std::vector<std::uint32_t>& places) {
  std::lock_guard<std::mutex> lock(mutex_);
  inbox_.insert(inbox_.end(), places.begin(), places.end());
}

void StatePool::Share::refill() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.swap(inbox_);
  }
  if (!free_.empty()) return;
  if (chunks_.size() == chunks_.capacity() || (chunks_.size() + 1) * kChunk > kIndexMask)
    throw std::length_error("the solver's state pool is full");
  chunks_.push_back(std::make_unique<State[]>(kChunk));
  for (std::size_t index = kChunk; index-- > 0;)
    free_.push_back(static_cast<std::uint32_t>((chunks_.size() - 1) * kChunk + index));
}

StatePool::StatePool(std::size_t shares) {
  if (shares > kMaxShares) throw std::length_error("too many shares of the solver's state pool");
  for (std::size_t i = 0; i < shares; ++i) shares_.push_back(std::make_unique<Share>(*this, static_cast<std::uint32_t>(i)));
}

}  // namespace tamrik::solver
