// SPDX-License-Identifier: GPL-2.0-or-later
// The demos kept in the repository replay to their end on the built-in world:
// a change to a room or to the motion that breaks the way through shows here.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "shell/shell.h"
#include "test_support.h"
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
  if (script.empty()) GTEST_SKIP() << "no tour demo";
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

}  // namespace
}  // namespace tamrik
