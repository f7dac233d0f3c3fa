// SPDX-License-Identifier: GPL-2.0-or-later
// The solver's threads share out the frames of a state by claims that are
// opened again for other states while late threads still hold them.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "solver/frame_claims.h"

namespace tamrik {
namespace {

// One thread opens the claims for states of 1, 2 and 6 frames in turn, as
// the search does (a state on the floor, on a conveyor, after a lost life),
// and waits until every frame is played; the other threads claim without a
// pause. Each frame of each opening must be claimed exactly once: a late
// claim that paired an old count with a new number of frames played a frame
// twice.
TEST(FrameClaims, EveryFrameOfEveryOpeningIsClaimedOnce) {
  constexpr int kOpenings = 200000;
  constexpr std::uint32_t kSizes[] = {2, 6, 1, 6, 2, 1, 6};
  FrameClaims claims;
  std::array<std::atomic<int>, 8> plays{};
  std::atomic<bool> stop{false};
  auto playOne = [&] {
    const auto i = claims.claim();
    if (!i) return false;
    plays[*i].fetch_add(1, std::memory_order_relaxed);
    claims.played();
    return true;
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      while (!stop.load(std::memory_order_relaxed)) (void)playOne();
    });
  int duplicates = 0, missing = 0;
  for (int n = 0; n < kOpenings; ++n) {
    const std::uint32_t frames = kSizes[n % std::size(kSizes)];
    for (auto& p : plays) p.store(0, std::memory_order_relaxed);
    claims.open(frames);
    while (playOne()) {
    }
    while (!claims.allPlayed(frames)) std::this_thread::yield();
    claims.close();
    for (std::uint32_t i = 0; i < plays.size(); ++i) {
      const int p = plays[i].load(std::memory_order_relaxed);
      if (i < frames && p == 0) ++missing;
      if (p > (i < frames ? 1 : 0)) ++duplicates;
    }
  }
  stop.store(true);
  for (auto& t : threads) t.join();
  EXPECT_EQ(duplicates, 0) << "frames played twice, or beyond their state's frames";
  EXPECT_EQ(missing, 0);
}

}  // namespace
}  // namespace tamrik
