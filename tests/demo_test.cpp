// SPDX-License-Identifier: GPL-2.0-or-later
// The demos kept in the repository replay to their end on the built-in world:
// a change to a room or to the motion that breaks the way through shows here.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "shell/shell.h"
#include "test_support.h"
#include "app/solver.h"
#include "world/world_check.h"

namespace tamrik {
namespace {

std::string demo(const std::string& name) {
  std::ifstream in(std::string(TAMRIK_SOURCE_DIR) + "/demos/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Replay {
  explicit Replay(const std::string& script) : g(script, test::script(script).empty() ? 0 : test::script(script).back().tick + 2000) {
    g.run([&] { runProgram(g.game); });
  }
  test::HeadlessGame g;
};

TEST(Demos, CompleteGameReachesTheClosingScreen) {
  const std::string script = demo("complete.txt");
  ASSERT_FALSE(script.empty());
  Replay r(script);
  auto ev = r.g.events();
  ASSERT_NE(std::find(ev.begin(), ev.end(), "closingRoom"), ev.end());
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "gameOver"), 0);
  // The last frame before the chest shows the points won.
  double score = 0;
  for (const auto& l : r.g.host.lines())
    if (!l.get("score").empty()) score = std::stod(l.get("score"));
  EXPECT_GE(score, 23000);
  EXPECT_EQ(ev.back(), "exit");
}

TEST(Demos, TourEntersEveryRoomOfPlay) {
  const std::string script = demo("tour.txt");
  ASSERT_FALSE(script.empty());
  Replay r(script);
  std::set<std::pair<int, int>> entered;
  for (const auto& l : r.g.host.lines())
    if (l.get("event") == "\"roomStart\"")
      entered.insert({std::stoi(l.get("roomX")), std::stoi(l.get("roomY"))});
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 10; ++x) {
      RoomKind k = roomKind(x, y);
      if (k == RoomKind::Play || k == RoomKind::Start) {
        EXPECT_TRUE(entered.count({x, y})) << "room (" << x << ", " << y << ") never entered";
      }
    }
}

// The solver wins a small world of its own by going for the nearest items,
// and its script, replayed, reaches the closing screen.
TEST(Solver, WinsASmallWorldAndItsScriptReplays) {
  test::TestWorld w;
  std::vector<std::string> rows(18, "M" + std::string(28, '.') + "M");
  rows[0] = rows[17] = std::string(30, 'M');
  rows[16] = "M.!" + std::string(24, 'O') + "..M";  // the gem and 24 coins on the floor
  rows[15] = "M" + std::string(27, '.') + "EM";
  rows[14] = "M" + std::string(26, '.') + "--M";
  rows[13] = "M" + std::string(28, 'O') + "M";
  rows[12] = "M" + std::string(28, '-') + "M";
  rows[12][10] = '.';
  rows[10] = "M" + std::string(28, 'O') + "M";
  w.room(1, 1, rows);
  SolveOptions o;
  o.nodeLimit = 400000;
  const SolveResult r = solveWorld(test::PlayRun::keptWorld(w), o, false);
  ASSERT_TRUE(r.won);
  EXPECT_GE(r.finalScore, 23000);
  test::HeadlessGame g(r.script, 100000, test::PlayRun::keptWorld(w));
  g.run([&] { runProgram(g.game); });
  auto ev = g.events();
  EXPECT_NE(std::find(ev.begin(), ev.end(), "closingRoom"), ev.end());
  EXPECT_EQ(ev.back(), "exit");
}

}  // namespace
}  // namespace tamrik
