// SPDX-License-Identifier: GPL-2.0-or-later
// The solver on the built-in world read as a file and on worlds changed from
// it: what it answers "yes" a game it wrote shows, what it answers "no" the
// world really keeps out of reach, and it wins where the world can be won.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "play/program.h"
#include "solver/solver.h"
#include "test_support.h"
#include "world/world_check.h"
#include "world/world_text.h"

namespace tamrik {
namespace {

// The built-in world as `--world` reads it from the text `--dump-world` writes.
WorldData worldFromText() {
  WorldData world;
  EXPECT_FALSE(readWorld(kBuiltInWorldText, world).has_value());
  return world;
}

char& cell(WorldData& world, int x, int y, int row, int column) {
  return world.rooms[static_cast<std::size_t>((y - 1) * kWorldWidth + (x - 1))][static_cast<std::size_t>(row - 1)]
                    [static_cast<std::size_t>(column - 1)];
}

SolveResult solve(const WorldData& world, bool report, std::size_t searches = SolveOptions{}.searchLimit) {
  SolveOptions options;
  options.searchLimit = searches;
  options.threads = 2;  // the same answer for every number of threads
  return solveWorld(world, options, report);
}

// The report's line for a room or an item, and its answer.
struct Line {
  std::string text;
  Answer answer;
};
std::vector<Line> linesOf(const SolveResult& r) {
  std::vector<Line> out;
  for (std::size_t i = 0; i < r.report.size(); ++i) out.push_back({r.report[i], r.answers[i]});
  return out;
}
std::string roomLine(int x, int y) { return "room (" + std::to_string(x) + ", " + std::to_string(y) + ") entered: "; }
Answer answerOf(const SolveResult& r, const std::string& start) {
  for (const Line& line : linesOf(r))
    if (line.text.rfind(start, 0) == 0) return line.answer;
  ADD_FAILURE() << "no line " << start;
  return Answer::NotFound;
}
Answer itemAnswer(const SolveResult& r, char tile, int x, int y) {
  return answerOf(r, std::string("\"") + tile + "\" in room (" + std::to_string(x) + ", " + std::to_string(y) + ")");
}

// Each "yes" replayed: its game enters the room or takes the item it names.
void everyYesReplays(const SolveResult& r, const WorldData& world) {
  ASSERT_EQ(r.report.size(), r.showScripts.size());
  for (std::size_t i = 0; i < r.report.size(); ++i) {
    if (r.answers[i] != Answer::Yes) {
      EXPECT_TRUE(r.showScripts[i].empty()) << r.report[i];
      continue;
    }
    const std::string& line = r.report[i];
    test::HeadlessGame g(r.showScripts[i], 200000, world);
    g.run([&] { runProgram(g.game); });
    const auto events = g.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "gameOver"), 0) << line;
    int x = 0, y = 0, row = 0, column = 0;
    char tile = 0;
    if (std::sscanf(line.c_str(), "room (%d, %d) entered", &x, &y) == 2) {
      bool entered = x == 1 && y == 1;
      for (const FrameValues& start : g.roomStarts())
        entered = entered || (start.roomX == x && start.roomY == y);
      EXPECT_TRUE(entered) << line;
    } else if (std::sscanf(line.c_str(), "\"%c\" in room (%d, %d) row %d column %d", &tile, &x, &y, &row, &column) == 5) {
      if (tile == 'E') {
        EXPECT_NE(std::find(events.begin(), events.end(), "closingRoom"), events.end()) << line;
        continue;
      }
      // Taken: gone from the room as stored, or from the room played last.
      const bool inPlay = static_cast<int>(g.game.state.roomX) == x && static_cast<int>(g.game.state.roomY) == y;
      const char stored = g.game.world.store.row(x, y, row)[static_cast<std::size_t>(column - 1)];
      const char played = g.game.world.map.at(row, column);
      EXPECT_TRUE(stored == '.' || (inPlay && played == '.')) << line;
    } else {
      ADD_FAILURE() << "a line of no known form: " << line;
    }
  }
}

// The built-in world as a file, with no plan of its way: won, every room
// entered and every item taken, each shown by a game that replays.
TEST(SolverPlan, WinsTheBuiltInWorldReadAsAFileAndShowsEveryRoomAndItem) {
  const WorldData world = worldFromText();
  const SolveResult r = solve(world, true);
  ASSERT_TRUE(r.won) << r.whyNot;
  EXPECT_GE(r.finalScore, 23000);
  for (const Line& line : linesOf(r)) EXPECT_EQ(line.answer, Answer::Yes) << line.text;
  EXPECT_TRUE(r.allReachable);
  test::HeadlessGame g(r.script, 200000, world);
  g.run([&] { runProgram(g.game); });
  const auto events = g.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "closingRoom"), events.end());
  EXPECT_EQ(events.back(), "exit");
  everyYesReplays(r, world);
}

// Worlds changed from the built-in one. `no` lists the rooms (x, y) and the
// items (tile, x, y) the change really puts out of reach: those, and only
// those, are answered "no"; every "yes" replays.
struct Change {
  const char* name;
  std::function<void(WorldData&)> edit;
  bool report;
  std::size_t searches;
  std::optional<bool> won;
  bool provenNotWinnable;
  std::vector<std::pair<int, int>> noRooms;
  std::vector<std::tuple<char, int, int>> noItems;
  bool everyOtherYes = false;  // every room and item but those answered "yes"
};

std::vector<std::pair<int, int>> everyRoomBut11() {
  std::vector<std::pair<int, int>> out;
  for (int y = 1; y <= kWorldHeight; ++y)
    for (int x = 1; x <= kWorldWidth; ++x) {
      const RoomKind kind = roomKind(x, y);
      if (kind == RoomKind::Play) out.push_back({x, y});
    }
  return out;
}

TEST(SolverPlan, ChangedWorlds) {
  const std::vector<Change> changes = {
      {"the start room walled in",
       [](WorldData& w) {
         for (int r = 1; r <= kRoomRows; ++r) cell(w, 1, 1, r, kRoomColumns) = 'M';
         for (int c = 1; c <= kRoomColumns; ++c) cell(w, 1, 1, kRoomRows, c) = 'M';
       },
       true, SolveOptions{}.searchLimit, false, true, everyRoomBut11(),
       {{'A', 2, 1}, {'D', 4, 1}, {'4', 5, 1}, {'D', 5, 2}, {'6', 6, 2}, {'D', 9, 2}, {'8', 10, 2}, {'D', 7, 3},
        {'D', 8, 3}, {'D', 8, 4}, {'E', 1, 5}, {'D', 3, 5}, {'!', 5, 5}, {'F', 8, 5}}},
      // Room (6, 1) is entered only from (5, 1), by rows 2-3 of their edge.
      {"the only opening of room (6, 1) closed",
       [](WorldData& w) {
         for (int r = 1; r <= kRoomRows; ++r) cell(w, 5, 1, r, kRoomColumns) = 'M';
       },
       true, 150, std::nullopt, false, {{6, 1}}, {}},
      {"the chest moved to room (2, 1)",
       [](WorldData& w) {
         ASSERT_EQ(cell(w, 1, 5, 11, 25), 'E');
         cell(w, 1, 5, 11, 25) = '.';
         ASSERT_EQ(cell(w, 2, 1, 4, 21), 'O');
         cell(w, 2, 1, 4, 21) = 'E';
       },
       false, SolveOptions{}.searchLimit, true, false, {}, {}},
      // Without coins and the gem the items give 1835 points; even taken
      // again in each of the five lives that is less than the barrier's 23000.
      {"the coins and the gem taken out",
       [](WorldData& w) {
         for (auto& room : w.rooms)
           for (auto& row : room)
             for (char& c : row)
               if (c == 'O' || c == '3' || c == '!') c = '.';
       },
       true, 150, false, true, {{1, 5}, {2, 5}}, {{'E', 1, 5}}},
      // Room (1, 5) is entered only from (2, 5), by rows 2-3 of their edge.
      // The chest out of every game's reach, the plan still goes for the
      // keys, the spring and the gem, and finds the rest from there.
      {"the way into the chest's room walled",
       [](WorldData& w) {
         for (int r = 1; r <= kRoomRows; ++r) cell(w, 2, 5, r, 1) = 'M';
       },
       true, SolveOptions{}.searchLimit, false, true, {{1, 5}}, {{'E', 1, 5}}, true},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    WorldData world = worldFromText();
    change.edit(world);
    const SolveResult r = solve(world, change.report, change.searches);
    if (change.won == true) {
      EXPECT_TRUE(r.won) << r.whyNot;
      test::HeadlessGame g(r.script, 200000, world);
      g.run([&] { runProgram(g.game); });
      const auto events = g.events();
      EXPECT_NE(std::find(events.begin(), events.end(), "closingRoom"), events.end());
    } else if (change.won == false) {
      EXPECT_FALSE(r.won);
    }
    EXPECT_EQ(r.provenNotWinnable, change.provenNotWinnable) << r.whyNot;
    if (!change.report) continue;
    for (auto [x, y] : change.noRooms) EXPECT_EQ(answerOf(r, roomLine(x, y)), Answer::No) << "room " << x << ", " << y;
    for (auto [tile, x, y] : change.noItems) EXPECT_EQ(itemAnswer(r, tile, x, y), Answer::No) << tile;
    const std::size_t noes = static_cast<std::size_t>(std::count(r.answers.begin(), r.answers.end(), Answer::No));
    EXPECT_EQ(noes, change.noRooms.size() + change.noItems.size());
    if (change.everyOtherYes) {
      for (const Line& line : linesOf(r)) EXPECT_NE(line.answer, Answer::NotFound) << line.text;
    }
    everyYesReplays(r, world);
  }
}

// The chest walled in within its room: the room can be entered, the chest
// never taken. The plan gives the chest up after two searches with the
// whole bound of states failed, instead of spending every search it has left
// on it, and names the bound that stopped it.
TEST(SolverPlan, GivesUpAChestWalledInWithinItsRoom) {
  WorldData world = worldFromText();
  ASSERT_EQ(cell(world, 1, 5, 11, 25), 'E');
  for (int r = 10; r <= 12; ++r)
    for (int c = 24; c <= 26; ++c) {
      if (r != 11 || c != 25) cell(world, 1, 5, r, c) = 'M';
    }
  SolveOptions options;
  options.threads = 2;
  options.nodeLimit = 700000;  // enough for every room of the way, and quicker to give up
  const SolveResult r = solveWorld(world, options, false);
  EXPECT_FALSE(r.won);
  EXPECT_FALSE(r.provenNotWinnable);
  EXPECT_EQ(r.whyNot, "not found (a search stopped at its bound of 700000 states)");
}

// A key behind its own door: the door closes the only way into the room of
// the key and the chest, so that room, the key and the chest are out of
// reach, and the game cannot be won.
TEST(SolverPlan, AKeyBehindItsOwnDoorIsOutOfReach) {
  test::TestWorld w;
  std::vector<std::string> start(18, "M" + std::string(28, '.') + "M");
  start[0] = start[17] = std::string(30, 'M');
  start[15][29] = start[16][29] = '5';  // the red door in the only opening
  std::vector<std::string> behind(18, "M" + std::string(28, '.') + "M");
  behind[0] = behind[17] = std::string(30, 'M');
  behind[15][0] = behind[16][0] = '.';
  behind[16][5] = '4';
  behind[16][20] = 'E';
  w.room(1, 1, start).room(2, 1, behind);
  const WorldData& world = test::PlayRun::keptWorld(w);
  const SolveResult r = solve(world, true);
  EXPECT_FALSE(r.won);
  EXPECT_TRUE(r.provenNotWinnable);
  EXPECT_EQ(answerOf(r, roomLine(1, 1)), Answer::Yes);
  EXPECT_EQ(answerOf(r, roomLine(2, 1)), Answer::No);
  EXPECT_EQ(itemAnswer(r, '4', 2, 1), Answer::No);
  EXPECT_EQ(itemAnswer(r, 'E', 2, 1), Answer::No);
}

}  // namespace
}  // namespace tamrik
