// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "world/world_text.h"

namespace tamrik {

struct SolveOptions {
  std::uint32_t seed = 0x50000;
  std::ostream* log = nullptr;  // progress, one line per goal reached
  std::size_t nodeLimit = 3000000;  // states kept by one search at most
  bool route = false;  // follow the built-in world's planned way through its rooms
  bool tour = false;   // ... with side trips into every room of play
  // Threads that play the frames of a search; 0: one for each core. The
  // answer is the same for every number. At most kMostSolverThreads are used.
  unsigned threads = 0;
};

// The most threads a solve uses: on a machine with more cores the default
// is this many, and more asked for are this many too.
constexpr unsigned kMostSolverThreads = 64;

// The threads a solve uses: `asked`, or where that is 0 one for each of
// `cores` cores (1 where the number of cores is not known, 0); at most
// kMostSolverThreads.
unsigned solverThreads(unsigned asked, unsigned cores);

struct SolveResult {
  bool won = false;
  // A headless key script from start-up to the main menu after the closing screen.
  std::string script;
  double finalScore = 0;
  std::uint64_t frames = 0;
  // With a report: one line per room of play and per key, disk, spring, gem and chest.
  std::vector<std::string> report;
  bool allReachable = false;
};

// Searches for a key script that wins the game, frame by frame over the real
// game core: a planner that goes for the nearest progress (an item, a key, a
// room), and inside it a best-first search over the keys of each frame with
// the game state hashed. Deterministic for a seed: the same script for every
// number of threads.
SolveResult solveWorld(const WorldData& world, const SolveOptions& options, bool report);

}  // namespace tamrik
