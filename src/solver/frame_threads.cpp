// SPDX-License-Identifier: GPL-2.0-or-later
// The threads that play frames for a search: queueing the states the search
// will take up soon, claiming their frames one at a time, waiting and
// sleeping between searches.
#include "solver/frame_threads.h"

#include <cstdlib>
#include <new>
#include <optional>
#include <system_error>

namespace tamrik::solver {

FrameThreads::FrameThreads(std::size_t threads, const WorldData& world, std::uint32_t seed, VersionTables& tables) {
  for (std::size_t i = 0; i < threads; ++i) players_.push_back(std::make_unique<FramePlayer>(world, seed, tables));
  threads_.reserve(threads);
  // A thread the system refuses, or one there is no memory for, is one
  // fewer: those started go on.
  try {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this, i] { work(i); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  players_.resize(threads_.size());
}

FrameThreads::~FrameThreads() {
  stop_.store(true);
  round_.fetch_add(1);
  round_.notify_all();
  for (auto& thread : threads_) thread.join();
  for (Expansion* expansion : free_) delete expansion;
}

void FrameThreads::Free::operator()(void* memory) const { std::free(memory); }

void FrameThreads::begin(std::size_t nodes, StatePool& pool, const Play& play) {
  throwFailure();
  // Both tables or neither: end() looks at the queue only once there is one.
  std::unique_ptr<Expansion*[], Free> results(static_cast<Expansion**>(std::calloc(nodes, sizeof(Expansion*))));
  std::unique_ptr<std::atomic<Expansion*>[], Free> queue(
      static_cast<std::atomic<Expansion*>*>(std::calloc(nodes, sizeof(std::atomic<Expansion*>))));
  if (!results || !queue) throw std::bad_alloc();
  results_ = std::move(results);
  queue_ = std::move(queue);
  pool_ = &pool;
  play_ = &play;
  queued_.store(0);
  next_.store(0);
  urgent_.store(nullptr);
  open_.store(true);
}

void FrameThreads::end() {
  if (!queue_) return;
  open_.store(false);
  while (busy_.load() != 0) relax();
  urgent_.store(nullptr);
  const std::size_t queued = queued_.load();
  for (std::size_t at = 0; at < queued; ++at) {
    Expansion* expansion = queue_[at].load(std::memory_order_relaxed);
    if (results_[expansion->node] == expansion) release(expansion);
  }
  results_.reset();
  queue_.reset();
  pool_ = nullptr;
}

void FrameThreads::queue(std::int64_t node, std::uint32_t place, std::uint32_t frames) {
  Expansion* expansion = prepare(node, place, frames);
  const std::size_t at = queued_.load(std::memory_order_relaxed);
  queue_[at].store(expansion, std::memory_order_relaxed);
  queued_.store(at + 1, std::memory_order_seq_cst);
}

void FrameThreads::wake() {
  if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
  round_.fetch_add(1);
  round_.notify_all();
}

Expansion* FrameThreads::take(std::int64_t node, std::uint32_t place, std::uint32_t frames, FramePlayer& player,
                              StatePool::Share& share) {
  throwFailure();
  Expansion* expansion = results_[static_cast<std::size_t>(node)];
  if (!expansion) {
    expansion = prepare(node, place, frames);
    urgent_.store(expansion, std::memory_order_seq_cst);
    wake();
  } else if (expansion->claims.anyLeft()) {
    // Released: a thread that finds it here sees it whole, as one that
    // found it in the queue does.
    urgent_.store(expansion, std::memory_order_release);
  }
  while (playFrame(*expansion, player, share)) {
  }
  for (int spin = 0; !expansion->claims.allPlayed(frames); ++spin) {
    // A thread that stopped never plays the frame it held.
    if (failed_.load(std::memory_order_relaxed)) throwFailure();
    if (spin < kSpins) relax();
    else std::this_thread::yield();
  }
  results_[static_cast<std::size_t>(node)] = nullptr;
  return expansion;
}

void FrameThreads::release(Expansion* expansion) {
  results_[expansion->node] = nullptr;
  // A thread that still holds it finds no frame left in it.
  expansion->claims.close();
  free_.push_back(expansion);
  --live_;
}

void FrameThreads::relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

Expansion* FrameThreads::prepare(std::int64_t node, std::uint32_t place, std::uint32_t frames) {
  Expansion* expansion;
  if (free_.empty()) {
    // Every expansion made comes back to free_, and there is room for all of
    // them: giving one back needs no memory, as when a search that ran out
    // of it ends.
    if (free_.capacity() < made_ + 1) free_.reserve(2 * (made_ + 1));
    expansion = new Expansion;
    ++made_;
  } else {
    expansion = free_.back();
    free_.pop_back();
  }
  ++live_;
  expansion->node = static_cast<std::uint32_t>(node);
  expansion->from = place;
  expansion->count = frames;
  // Opens it: a thread that claims a frame of it sees all of the above.
  expansion->claims.open(frames);
  results_[static_cast<std::size_t>(node)] = expansion;
  return expansion;
}

bool FrameThreads::playFrame(Expansion& expansion, FramePlayer& player, StatePool::Share& share) {
  const std::optional<std::uint32_t> frame = expansion.claims.claim();
  if (!frame) return false;
  (*play_)(player, share, (*pool_)[expansion.from], *frame, expansion.outcomes[*frame]);
  expansion.claims.played();
  return true;
}

bool FrameThreads::playOne(FramePlayer& player, StatePool::Share& share) {
  if (Expansion* urgent = urgent_.load(std::memory_order_acquire); urgent && playFrame(*urgent, player, share)) return true;
  for (;;) {
    std::size_t at = next_.load(std::memory_order_acquire);
    if (at >= queued_.load(std::memory_order_acquire)) return false;
    Expansion* expansion = queue_[at].load(std::memory_order_relaxed);
    if (playFrame(*expansion, player, share)) return true;
    next_.compare_exchange_weak(at, at + 1, std::memory_order_acq_rel);
  }
}

bool FrameThreads::workWaits() const {
  if (next_.load(std::memory_order_relaxed) < queued_.load(std::memory_order_relaxed)) return true;
  const Expansion* urgent = urgent_.load(std::memory_order_acquire);
  return urgent && urgent->claims.anyLeft();
}

void FrameThreads::work(std::size_t index) {
  std::uint32_t seen = round_.load();
  for (;;) {
    if (stop_.load()) return;
    busy_.fetch_add(1);
    bool any = false;
    if (open_.load()) {
      StatePool::Share& share = pool_->share(index + 1);
      try {
        while (playOne(*players_[index], share)) any = true;
      } catch (...) {
        // No memory for a frame's state, or the pool is full. The game of
        // this thread may be left half way through the frame: the thread
        // plays no more, and the search stops with what it met.
        fail(std::current_exception());
        busy_.fetch_sub(1);
        return;
      }
    }
    busy_.fetch_sub(1);
    if (any) continue;
    // Now and then the processor is offered to other work: on a busy
    // machine a thread that waits must not keep the search from running.
    int spin = 0;
    for (; spin < kIdleSpins && !stop_.load(std::memory_order_relaxed); ++spin) {
      if (open_.load(std::memory_order_relaxed) && workWaits()) break;
      if (spin % 64 == 63) std::this_thread::yield();
      else relax();
    }
    if (spin < kIdleSpins) continue;
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    if (!(open_.load() && workWaits()) && round_.load() == seen) round_.wait(seen);
    sleepers_.fetch_sub(1);
    seen = round_.load();
  }
}

void FrameThreads::fail(std::exception_ptr error) {
  std::lock_guard<std::mutex> lock(failureMutex_);
  if (!failure_) failure_ = error;
  failed_.store(true);
}

void FrameThreads::throwFailure() const {
  if (!failed_.load()) return;
  std::rethrow_exception(failure_);
}

}  // namespace tamrik::solver
