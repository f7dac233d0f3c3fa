// SPDX-License-Identifier: GPL-2.0-or-later
// The solver's planner: what it searches for, one goal after the other. The
// nearest progress until the chest, or the built-in world's planned way room
// by room; the tour's short games into the rooms the way passes by; the
// report's detours into every room and its searches for every item.
#include "solver/solver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "world/legend.h"
#include "pc/numeric.h"
#include "solver/frame_keys.h"
#include "solver/key_script.h"
#include "solver/room_graph.h"
#include "solver/routes.h"
#include "solver/search.h"
#include "solver/state.h"
#include "solver/state_hash.h"
#include "solver/state_pool.h"
#include "solver/version_tables.h"

namespace tamrik {

namespace {

using namespace solver;

// A progress line of the solver's log.
using Log = std::function<void(const std::string&)>;

// A way from some frame of the game into a room it passes by: the frame's
// index and the frames of the way.
using Detour = std::optional<std::pair<std::size_t, std::vector<Node>>>;

// The rooms a way entered, the start room among them.
std::set<std::pair<long, long>> roomsEntered(const std::vector<Node>& path) {
  std::set<std::pair<long, long>> entered{{1, 1}};
  for (const Node& node : path) entered.insert({roundHalfEven(node.state.game.roomX), roundHalfEven(node.state.game.roomY)});
  return entered;
}

// Where the game was in rooms near a place: the first and the last frame of
// the game in each such room, as indices into its path.
template <typename Near>
std::vector<std::size_t> nearStates(const std::vector<Node>& path, Near near) {
  std::map<std::pair<long, long>, std::pair<std::size_t, std::size_t>> span;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const long roomX = roundHalfEven(path[i].state.game.roomX), roomY = roundHalfEven(path[i].state.game.roomY);
    if (!near(roomX, roomY)) continue;
    auto [it, fresh] = span.try_emplace({roomX, roomY}, i, i);
    if (!fresh) it->second.second = i;
  }
  std::vector<std::size_t> out;
  for (const auto& [room, firstLast] : span) {
    out.push_back(firstLast.first);
    if (firstLast.second != firstLast.first) out.push_back(firstLast.second);
  }
  return out;
}

class Solver {
 public:
  // Searches at once at most: each keeps its states.
  static constexpr std::size_t kMostSearches = 2;

  Solver(const WorldData& world, const SolveOptions& options)
      : options_(options), world_(world),
        threads_(solverThreads(options.threads, std::thread::hardware_concurrency())),
        main_(world, options.seed, tables_, threads_), hasher_(world, tables_), search_(tables_, hasher_), graph_(world) {
    start_ = main_.player.capture();
  }

  SolveResult run(bool withReport) {
    SolveResult result;
    std::vector<Node> path;  // every frame of the game so far
    State now = start_;
    std::uint64_t wonTick = 0;
    bool won = false;
    const auto started = std::chrono::steady_clock::now();
    const Log log = [&](const std::string& line) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "%7.2f s  ", seconds);
      if (options_.log) *options_.log << stamp << line << '\n' << std::flush;
    };
    if (options_.route && options_.tour) return tour(log, withReport);
    if (options_.route) {
      won = followRoute(builtInRoute(), path, now, won, wonTick, log);
    } else {
      won = goForTheNearest(path, now, wonTick, log);
    }
    result.won = won;
    result.frames = path.size();
    result.finalScore = now.game.score;
    result.script = writeScript(path, won, wonTick);
    if (withReport) report(path, result);
    return result;
  }

 private:
  // The search for a goal from `start`, kept to the room a route leg is in:
  // within `limit` states (0: the solver's bound), on `on` if given, else on
  // the solver's own game and threads.
  std::optional<std::vector<Node>> search(const State& start, const Goal& goal, bool& won, std::uint64_t& wonTick,
                                         std::size_t limit = 0, Searcher* on = nullptr) {
    return search_.find(on ? *on : main_, start, goal, keepTo_, limit != 0 ? limit : options_.nodeLimit, won, wonTick);
  }

  // Without a plan: go for the nearest progress until the barrier's score is
  // reached, then for the chest. A search that finds nothing within its
  // bound gives way to searches for one target each, nearest first.
  bool goForTheNearest(std::vector<Node>& path, State& now, std::uint64_t& wonTick, const Log& log) {
    bool won = false;
    std::set<std::tuple<int, int, int, int>> failed;
    while (!won) {
      const bool chest = now.game.score >= 23000;
      const Goal any{chest ? Goal::Win : Goal::Progress};
      bool stepWon = false;
      std::optional<std::vector<Node>> found = search(now, any, stepWon, wonTick, options_.nodeLimit / 8);
      if (!found && main_.exhausted) {
        log("nothing more can be reached from room (" + formatNumber(now.game.roomX) + ", " +
            formatNumber(now.game.roomY) + "): " + std::to_string(main_.lastNodes) + " states");
        break;
      }
      if (!found) {
        std::vector<Target> targets = search_.targetsOf(now, any);
        // Keys, the spring and the gem first: they open the way and give the most.
        auto rank = [&](const Target& target) {
          const char tile = tables_.cellOf(now, target.x, target.y, target.row, target.column);
          return isKey(tile) ? 0 : tile == Tile::Spring || tile == Tile::Gem ? 1 : 2;
        };
        std::stable_sort(targets.begin(), targets.end(), [&](const Target& a, const Target& b) {
          const int rankA = rank(a), rankB = rank(b);
          return rankA != rankB ? rankA < rankB : FrameSearch::estimate(now, {a}) < FrameSearch::estimate(now, {b});
        });
        for (const Target& target : targets) {
          if (failed.count({target.x, target.y, target.row, target.column})) continue;
          found = search(now, Goal{Goal::TakeCell, target.x, target.y, target.row, target.column}, stepWon, wonTick,
                         options_.nodeLimit / 20);
          if (found) break;
          failed.insert({target.x, target.y, target.row, target.column});
          log("  (" + std::to_string(target.x) + ", " + std::to_string(target.y) + ") row " +
              std::to_string(target.row) + " column " + std::to_string(target.column) + " not found within " +
              std::to_string(main_.lastNodes) + " states" + (main_.exhausted ? " (all that can be reached)" : ""));
        }
      }
      if (!found) {
        log("stuck in room (" + formatNumber(now.game.roomX) + ", " + formatNumber(now.game.roomY) + ") at score " +
            formatNumber(now.game.score));
        break;
      }
      failed.clear();
      path.insert(path.end(), found->begin(), found->end());
      now = path.back().state;
      won = stepWon;
      log("frame " + std::to_string(path.size()) + ": room (" + formatNumber(now.game.roomX) + ", " +
          formatNumber(now.game.roomY) + ") score " + formatNumber(now.game.score) + " energy " +
          formatNumber(now.game.energy) + " (" + std::to_string(main_.lastNodes) + " states)");
    }
    return won;
  }

  // Follows the legs: in each room first what the plan needs from it, then
  // coins while the barrier's score is not reached, then the exit. If the exit
  // cannot be found after the coins, the room is played again without them.
  bool followRoute(const std::vector<Leg>& legs, std::vector<Node>& path, State& now, bool& won,
                   std::uint64_t& wonTick, const Log& log) {
    for (std::size_t legIndex = 0; legIndex < legs.size(); ++legIndex) {
      const Leg& leg = legs[legIndex];
      keepTo_ = std::pair<long, long>{leg.x, leg.y};
      if (leg.exit == '*') keepTo_.reset();
      const std::size_t entryFrames = path.size();
      const State entry = now;
      for (int attempt = 0; attempt < 2; ++attempt) {
        bool stepWon = false;
        // What the plan needs from this room.
        for (const Special& special : graph_.specials()) {
          if (special.x != leg.x || special.y != leg.y || !std::strchr(leg.need, special.tile)) continue;
          Goal take{Goal::TakeCell, special.x, special.y, special.row, special.column};
          if (search_.reached(take, now, now)) continue;
          if (auto found = search(now, take, stepWon, wonTick)) {
            path.insert(path.end(), found->begin(), found->end());
            now = path.back().state;
          } else {
            log("room (" + std::to_string(leg.x) + ", " + std::to_string(leg.y) + "): \"" + special.tile +
                "\" not found within " + std::to_string(main_.lastNodes) + " states");
          }
        }
        // Coins and the like, nearest first, while they come cheap.
        while (attempt == 0 && now.game.score < 23000 && leg.exit != 'w' && leg.exit != '*') {
          auto found = search(now, Goal{Goal::Progress}, stepWon, wonTick, 30000);
          if (!found) break;
          path.insert(path.end(), found->begin(), found->end());
          now = path.back().state;
        }
        std::optional<std::vector<Node>> out;
        if (leg.exit == 'w') {
          out = search(now, Goal{Goal::Win}, stepWon, wonTick);
        } else if (leg.exit == '*') {
          out = search(now, Goal{Goal::EnterRoom, legs[legIndex + 1].x, legs[legIndex + 1].y}, stepWon, wonTick);
        } else {
          const int nextX = leg.x + (leg.exit == 'r' ? 1 : leg.exit == 'l' ? -1 : 0);
          const int nextY = leg.y + (leg.exit == 'b' ? 1 : leg.exit == 't' ? -1 : 0);
          out = search(now, Goal{Goal::EnterRoom, nextX, nextY}, stepWon, wonTick);
        }
        if (out) {
          path.insert(path.end(), out->begin(), out->end());
          now = path.back().state;
          won = stepWon;
          log("room (" + std::to_string(leg.x) + ", " + std::to_string(leg.y) + ") done at frame " +
              std::to_string(path.size()) + ": score " + formatNumber(now.game.score) + " energy " +
              formatNumber(now.game.energy) + " lives " + formatNumber(now.game.lives));
          break;
        }
        log("room (" + std::to_string(leg.x) + ", " + std::to_string(leg.y) + "): no way out found within " +
            std::to_string(main_.lastNodes) + " states" + (attempt == 0 ? "; once more without the coins" : ""));
        path.resize(entryFrames);
        now = entry;
        if (attempt == 1) {
          keepTo_.reset();
          return false;
        }
      }
      if (won) break;
    }
    keepTo_.reset();
    return won;
  }

  // One short game into each room the planned way passes by, left by the
  // question; then the whole game. The report is the whole game's.
  SolveResult tour(const Log& log, bool withReport) {
    SolveResult result;
    std::vector<Node> path;
    State now = start_;
    std::uint64_t wonTick = 0;
    bool won = false;
    won = followRoute(builtInRoute(), path, now, won, wonTick, log);
    std::set<std::pair<long, long>> entered = roomsEntered(path);
    std::string script = "# Tamrik: a tour of every room of play, found by tamrik --solve --tour.\n";
    std::uint64_t offset = 0;  // ticks from the first new game to this one's
    // The detours into every room the game did not enter, found at once;
    // a room entered by an earlier short game needs none.
    std::vector<std::pair<int, int>> away;
    for (auto [x, y] : graph_.playRooms())
      if (!entered.count({x, y})) away.push_back({x, y});
    const std::vector<Detour> ways = detours(path, away);
    for (std::size_t r = 0; r < away.size(); ++r) {
      const auto [x, y] = away[r];
      if (entered.count({x, y})) continue;
      const Detour& way = ways[r];
      if (!way) {
        log("room (" + std::to_string(x) + ", " + std::to_string(y) + ") not reached");
        continue;
      }
      std::vector<Node> game(path.begin(), path.begin() + static_cast<long>(way->first) + 1);
      game.insert(game.end(), way->second.begin(), way->second.end());
      for (const Node& node : game) entered.insert({roundHalfEven(node.state.game.roomX), roundHalfEven(node.state.game.roomY)});
      script += shifted(writeScript(game, false, 0), offset);
      script += leaveShortGame(game, offset);
      offset += game.back().state.clock + 5 - kNewGameTick;
      log("room (" + std::to_string(x) + ", " + std::to_string(y) + ") entered in a game of " +
          std::to_string(game.size()) + " frames");
    }
    script += shifted(writeScript(path, won, wonTick), offset);
    result.won = won;
    result.frames = path.size();
    result.finalScore = now.game.score;
    result.script = script;
    if (withReport) report(path, result);
    return result;
  }

  // A way into room (x, y) from the first frame near it that has one.
  Detour detour(const std::vector<Node>& path, int x, int y) {
    for (std::size_t i : nearStates(path, [&](long roomX, long roomY) { return graph_.distance(roomX, roomY, x, y) <= 2; })) {
      bool stepWon = false;
      std::uint64_t tick = 0;
      if (auto way = search(path[i].state, Goal{Goal::EnterRoom, x, y}, stepWon, tick, options_.nodeLimit / 4))
        return std::pair<std::size_t, std::vector<Node>>{i, *way};
    }
    return std::nullopt;
  }

  // The detours into several rooms, the same as one by one, found by
  // several searches at once, each on threads of its own. Every search
  // from the frames a detour tries is made, unless one from an earlier
  // frame already found a way: a detour takes the first way in its order.
  std::vector<Detour> detours(const std::vector<Node>& path, const std::vector<std::pair<int, int>>& rooms) {
    std::vector<Detour> out(rooms.size());
    struct Job {
      std::size_t room, from;
    };
    std::vector<Job> jobs;
    for (std::size_t r = 0; r < rooms.size(); ++r) {
      const int x = rooms[r].first, y = rooms[r].second;
      for (std::size_t i : nearStates(path, [&](long roomX, long roomY) { return graph_.distance(roomX, roomY, x, y) <= 2; }))
        jobs.push_back({r, i});
    }
    const std::size_t searches = std::min({jobs.size(), threads_, kMostSearches});
    if (searches <= 1) {
      for (std::size_t r = 0; r < rooms.size(); ++r) out[r] = detour(path, rooms[r].first, rooms[r].second);
      return out;
    }
    std::vector<std::optional<std::vector<Node>>> ways(jobs.size());
    // For each room, the first job that found a way so far.
    std::vector<std::atomic<std::size_t>> first(rooms.size());
    for (auto& firstJob : first) firstJob.store(jobs.size());
    std::atomic<std::size_t> next{0};
    std::mutex failure;
    std::exception_ptr error;
    auto work = [&] {
      try {
        // On the heap, as the solver: its game holds the machine's screen pages.
        const auto searcher =
            std::make_unique<Searcher>(world_, options_.seed, tables_, std::max<std::size_t>(1, threads_ / searches));
        Searcher& on = *searcher;
        for (std::size_t jobIndex; (jobIndex = next.fetch_add(1)) < jobs.size();) {
          const Job& job = jobs[jobIndex];
          if (first[job.room].load() < jobIndex) continue;
          bool stepWon = false;
          std::uint64_t tick = 0;
          const auto [x, y] = rooms[job.room];
          ways[jobIndex] = search(path[job.from].state, Goal{Goal::EnterRoom, x, y}, stepWon, tick, options_.nodeLimit / 4, &on);
          if (!ways[jobIndex]) continue;
          for (std::size_t found = first[job.room].load(); jobIndex < found && !first[job.room].compare_exchange_weak(found, jobIndex);) {
          }
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(failure);
        if (!error) error = std::current_exception();
        next.store(jobs.size());
      }
    };
    // One search runs here, the others on threads of their own, as many as
    // can be started: each takes the next job until none is left.
    std::vector<std::thread> threads;
    try {
      for (std::size_t i = 1; i < searches; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (auto& thread : threads) thread.join();
    if (error) std::rethrow_exception(error);
    for (std::size_t r = 0; r < rooms.size(); ++r)
      if (const std::size_t jobIndex = first[r].load(); jobIndex < jobs.size())
        out[r] = std::pair<std::size_t, std::vector<Node>>{jobs[jobIndex].from, *ways[jobIndex]};
    return out;
  }

  // One line for each room of play, whether the game or a detour from it
  // entered it; one for each item, whether the game or a search from near
  // it took it.
  void report(const std::vector<Node>& path, SolveResult& result) {
    const std::set<std::pair<long, long>> entered = roomsEntered(path);
    result.allReachable = true;
    auto yes = [&](bool answer) {
      if (!answer) result.allReachable = false;
      return answer ? "yes" : "no";
    };
    auto firstStates = [&](auto near) {
      std::vector<State> out;
      for (std::size_t i : nearStates(path, near)) out.push_back(path[i].state);
      return out;
    };
    std::vector<std::pair<int, int>> away;  // the rooms of play the game did not enter
    for (auto [x, y] : graph_.playRooms())
      if (!entered.count({x, y})) away.push_back({x, y});
    const std::vector<Detour> ways = detours(path, away);
    for (auto [x, y] : graph_.playRooms()) {
      const auto it = std::find(away.begin(), away.end(), std::pair<int, int>{x, y});
      bool ok = it == away.end() || ways[static_cast<std::size_t>(it - away.begin())].has_value();
      result.report.push_back("room (" + std::to_string(x) + ", " + std::to_string(y) + ") entered: " + yes(ok));
    }
    for (const Special& special : graph_.specials()) {
      const Goal take{Goal::TakeCell, special.x, special.y, special.row, special.column};
      bool ok = false;
      for (const Node& node : path) {
        if (search_.reached(take, node.state, node.state)) {
          ok = true;
          break;
        }
      }
      if (special.tile == Tile::Treasure) ok = result.won;
      for (const State& from : firstStates([&](long roomX, long roomY) {
             return graph_.distance(roomX, roomY, special.x, special.y) <= 1;
           })) {
        if (ok || special.tile == Tile::Treasure) break;
        bool stepWon = false;
        std::uint64_t tick = 0;
        ok = search(from, take, stepWon, tick, options_.nodeLimit / 4).has_value();
      }
      result.report.push_back(std::string("\"") + special.tile + "\" in room (" + std::to_string(special.x) + ", " +
                              std::to_string(special.y) + ") row " + std::to_string(special.row) + " column " +
                              std::to_string(special.column) + " taken: " + yes(ok));
    }
  }

  SolveOptions options_;
  VersionTables tables_;
  const WorldData& world_;
  std::size_t threads_;  // the threads the solver uses
  Searcher main_;        // what the searches run on, one after the other
  StateHasher hasher_;
  FrameSearch search_;
  RoomGraph graph_;
  State start_;
  KeptRoom keepTo_;  // the room a search is kept to
};

}  // namespace

unsigned solverThreads(unsigned asked, unsigned cores) {
  static_assert(kMostSolverThreads <= StatePool::kMaxShares, "each thread of a search has a share of its pool");
  return std::min(asked != 0 ? asked : std::max(1u, cores), kMostSolverThreads);
}

SolveResult solveWorld(const WorldData& world, const SolveOptions& options, bool withReport) {
  // On the heap (its games hold the machine's screen pages): the program
  // runs on a small stack.
  const auto solver = std::make_unique<Solver>(world, options);
  return solver->run(withReport);
}

}  // namespace tamrik
