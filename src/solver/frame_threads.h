// SPDX-License-Identifier: GPL-2.0-or-later
// The threads that play the frames of the states a search will take up
// soon, while the search goes on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "solver/expansion.h"
#include "solver/frame_player.h"
#include "solver/state.h"
#include "solver/state_pool.h"
#include "solver/version_tables.h"
#include "world/world_text.h"

namespace tamrik::solver {

// Threads that play the frames of the states a search will take up soon,
// while the search goes on. Whenever the search comes to a state no one has
// queued yet, or the threads run out of frames to play, it queues the best
// of the states it will take up next; the threads take the frames of the
// queued states in turn, one frame at a time, so that several threads play
// the frames of one state at once. The state the search takes up now comes
// first: the search plays its frames too, and the threads that are free join
// in. What a search finds does not depend on them: a frame is the same
// whoever plays it, and the search takes every state in the order it would
// take it alone.
class FrameThreads {
 public:
  // Plays frame `frame` of those from state `from` into `outcome`.
  using Play = std::function<void(FramePlayer&, StatePool::Share&, const State& from, std::size_t frame,
                                  Expansion::Outcome& outcome)>;

  // As many threads as can be started, up to `threads`: where the system
  // refuses one (a limit on processes), the search goes on with fewer, and
  // finds the same.
  FrameThreads(std::size_t threads, const WorldData& world, std::uint32_t seed, VersionTables& tables);
  ~FrameThreads();
  FrameThreads(const FrameThreads&) = delete;
  FrameThreads& operator=(const FrameThreads&) = delete;
  std::size_t threads() const { return threads_.size(); }

  // A search begins: up to `nodes` nodes, their states in `pool`, whose
  // shares from 1 on are the threads'. Where its tables cannot be had,
  // nothing has begun and end() has nothing to do.
  void begin(std::size_t nodes, StatePool& pool, const Play& play);
  // The search ends: the threads stop taking frames up, and what was queued
  // and never taken goes. It needs no memory: a search that ran out of it
  // ends here too.
  void end();

  // How many expansions are out: queued or taken, not given back yet.
  std::size_t live() const { return live_; }
  // Queues a node not queued yet, its state in place `place`, with the
  // number of frames from it.
  void queue(std::int64_t node, std::uint32_t place, std::uint32_t frames);
  // After queueing: wakes the threads that sleep.
  void wake();

  // The frames from node `node` (its state in place `place`), all played:
  // played here, and by every thread that is free, unless threads played
  // them already. To be given back with release.
  Expansion* take(std::int64_t node, std::uint32_t place, std::uint32_t frames, FramePlayer& player,
                  StatePool::Share& share);
  // Gives back what take returned.
  void release(Expansion* expansion);

  // A thread that runs out of memory while it plays a frame (or finds the
  // pool of states full) stops, and the frame it held is never played: the
  // search stops too, and take() and begin() throw what that thread met,
  // from then on.

 private:
  static constexpr int kSpins = 256;
  // Waits on the spot before sleeping: frames come every microsecond or so
  // while a search runs, and sleeping and being woken costs far more.
  static constexpr int kIdleSpins = 1 << 14;

  // A pause in a wait on the spot.
  static void relax();

  // An expansion for the frames of a node, open to claims.
  Expansion* prepare(std::int64_t node, std::uint32_t place, std::uint32_t frames);
  // Plays the next frame of `expansion` no one has taken; false when there is none.
  bool playFrame(Expansion& expansion, FramePlayer& player, StatePool::Share& share);
  // Plays one frame: of the state the search takes up now, else of the
  // first queued state with frames left; false when there is none.
  bool playOne(FramePlayer& player, StatePool::Share& share);
  // Whether a frame waits for a thread.
  bool workWaits() const;
  // What thread `index` does until the threads stop.
  void work(std::size_t index);
  // Keeps what a thread met, the first such only.
  void fail(std::exception_ptr error);
  // Throws what a thread met, if one did.
  void throwFailure() const;

  std::vector<std::unique_ptr<FramePlayer>> players_;
  std::vector<std::thread> threads_;
  std::vector<Expansion*> free_;  // the search's, to be used again; room for every one made
  std::size_t made_ = 0;
  std::size_t live_ = 0;
  std::mutex failureMutex_;
  std::exception_ptr failure_;  // what a thread met that stopped it
  struct Free {
    void operator()(void* memory) const;
  };
  std::unique_ptr<Expansion*[], Free> results_;  // the search's: the expansion of each queued node
  std::unique_ptr<std::atomic<Expansion*>[], Free> queue_;  // every node is queued once at most
  StatePool* pool_ = nullptr;
  const Play* play_ = nullptr;
  // Each in a cache line of its own: the search writes some, the threads
  // others, and every thread reads them all the time.
  alignas(64) std::atomic<std::size_t> queued_{0};
  alignas(64) std::atomic<std::size_t> next_{0};
  alignas(64) std::atomic<Expansion*> urgent_{nullptr};  // the state the search takes up now
  alignas(64) std::atomic<std::uint32_t> round_{0};
  alignas(64) std::atomic<int> sleepers_{0};
  alignas(64) std::atomic<int> busy_{0};
  alignas(64) std::atomic<bool> open_{false}, stop_{false};
  alignas(64) std::atomic<bool> failed_{false};
};

}  // namespace tamrik::solver
