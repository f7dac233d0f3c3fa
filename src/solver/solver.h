// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "world/world_text.h"

namespace tamrik {

struct SolveOptions {
  std::uint32_t seed = 0x50000;
  std::ostream* log = nullptr;  // progress, one line per step of the plan
  // Called with each progress line too (a page shows them as it goes).
  std::function<void(const std::string&)> progress;
  // Set from elsewhere to stop the solver at its next search; what it found
  // so far is its answer, and what it did not is "not found".
  const std::atomic<bool>* cancel = nullptr;
  std::size_t nodeLimit = 3000000;  // states kept by one search at most
  std::size_t searchLimit = 2000;   // searches the plan makes at most
  bool tour = false;  // a game into every room of play the winning game leaves out, then the winning game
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

// What the solver says of a room or an item: shown by a game it found, proven
// out of reach by the openings, doors and keys, or not found within its bounds.
enum class Answer { Yes, No, NotFound };

struct SolveResult {
  bool won = false;
  // Proven: no way through the openings, doors and keys leads to the chest.
  bool provenNotWinnable = false;
  // A headless key script from start-up: the winning game to the main menu
  // after the closing screen, or the tour; or the furthest game found.
  std::string script;
  double finalScore = 0;
  std::uint64_t frames = 0;
  // Why the game was not won, when it was not.
  std::string whyNot;
  // With a report: one line per room of play and per key, disk, spring, gem
  // and chest, and its answer.
  std::vector<std::string> report;
  std::vector<Answer> answers;
  // For each line answered "yes": a file name and the script of a game that
  // shows it; empty for the others.
  std::vector<std::string> showNames, showScripts;
  bool allReachable = false;  // every line "yes"
};

// Searches for a key script that wins the game over the real game core: a
// plan over the room entries and item pickups, best first, each step found by
// a best-first search over the keys of each frame with the game state hashed.
// Deterministic for a seed: the same script for every number of threads.
SolveResult solveWorld(const WorldData& world, const SolveOptions& options, bool report);

}  // namespace tamrik
