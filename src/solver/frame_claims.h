// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace tamrik {

// The frames of one state of the solver's search, handed out among threads
// one at a time. The same claims are opened again and again for other
// states, while a thread may still hold them from an earlier opening: the
// number of frames and the count of those claimed are one word, so that a
// claim learns both in one step and a late thread never pairs a count of an
// old opening with the frames of a new one.
class FrameClaims {
 public:
  // Opens the claims for `frames` frames. Whatever was written before is
  // seen by every thread that claims one of them.
  void open(std::uint32_t frames) {
    done_.store(0, std::memory_order_relaxed);
    word_.store(std::uint64_t{frames} << 32, std::memory_order_release);
  }
  // Leaves no frame to claim, until the next opening.
  void close() { word_.store(kClosed, std::memory_order_relaxed); }
  // The next frame nobody has claimed, or none.
  std::optional<std::uint32_t> claim() {
    if (!anyLeft()) return std::nullopt;
    const std::uint64_t w = word_.fetch_add(1, std::memory_order_acq_rel);
    if (claimedOf(w) >= framesOf(w)) return std::nullopt;
    return claimedOf(w);
  }
  // A claimed frame is played: what was written for it is seen by a thread
  // that finds them all played.
  void played() { done_.fetch_add(1, std::memory_order_release); }
  bool allPlayed(std::uint32_t frames) const { return done_.load(std::memory_order_acquire) >= frames; }
  // Whether a frame seems to be left to claim: a hint, for whether to try.
  bool anyLeft() const {
    const std::uint64_t w = word_.load(std::memory_order_relaxed);
    return claimedOf(w) < framesOf(w);
  }

 private:
  static constexpr std::uint32_t framesOf(std::uint64_t w) { return static_cast<std::uint32_t>(w >> 32); }
  static constexpr std::uint32_t claimedOf(std::uint64_t w) { return static_cast<std::uint32_t>(w); }
  // No frames, and more claimed than any state has: late claims only count up.
  static constexpr std::uint64_t kClosed = 1u << 30;

  alignas(64) std::atomic<std::uint64_t> word_{kClosed};
  alignas(64) std::atomic<std::uint32_t> done_{0};
};

}  // namespace tamrik
