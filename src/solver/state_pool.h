// SPDX-License-Identifier: GPL-2.0-or-later
// The states of a search that wait to be taken up, in places that never
// move, handed out among threads in shares of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "solver/state.h"

namespace tamrik::solver {

// States waiting to be taken up, each in a place of its own that never
// moves while it is used. Each thread puts the states it plays into places
// of its own share, and gets them back once the search is done with them:
// a place is written again by the thread whose cache holds it.
class StatePool {
 public:
  static constexpr std::size_t kChunk = 4096;
  static constexpr std::size_t kBatch = 256;
  static constexpr unsigned kIndexBits = 26;
  // The most shares, and so the most threads of one search: a place holds
  // its share's number in the bits above its index.
  static constexpr std::size_t kMaxShares = 1u << (32 - kIndexBits);

  // The places of one thread.
  class Share {
   public:
    Share(StatePool& pool, std::uint32_t id) : pool_(pool), id_(id), returns_(kMaxShares) { chunks_.reserve(1 << 14); }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    // A free place of this share, holding `state` now.
    std::uint32_t put(const State& state);
    // A place of any share, given back by this share's thread. It never
    // fails: where there is no memory to note the place free, it stays
    // unused until the pool goes (places are given back while a search that
    // ran out of memory ends).
    void give(std::uint32_t place) noexcept;
    State& operator[](std::uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }

   private:
    friend class StatePool;
    // Places of this share that another thread gives back.
    void receive(const std::vector<std::uint32_t>& places);
    // Free places: those given back, else a new chunk.
    void refill();

    StatePool& pool_;
    const std::uint32_t id_;
    std::vector<std::unique_ptr<State[]>> chunks_;  // reserved: it never moves
    std::vector<std::uint32_t> free_;
    std::vector<std::vector<std::uint32_t>> returns_;  // places of other shares, by owner
    std::mutex mutex_;
    std::vector<std::uint32_t> inbox_;  // places given back by other threads
  };

  explicit StatePool(std::size_t shares);
  Share& share(std::size_t i) { return *shares_[i]; }
  const State& operator[](std::uint32_t place) const { return (*shares_[place >> kIndexBits])[place & kIndexMask]; }

 private:
  static constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
  std::vector<std::unique_ptr<Share>> shares_;
};

}  // namespace tamrik::solver
