// SPDX-License-Identifier: GPL-2.0-or-later
// The demos kept in the repository replay to their end on the built-in world:
// a change to a room or to the motion that breaks the way through shows here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "screens/screens.h"
#include "play/program.h"
#include "test_support.h"
#include "solver/solver.h"
#include "world/world_check.h"
#include "world/world_text.h"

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
  for (const GameEvent& e : r.g.host.keptEvents())
    if (e.carriesFrame()) score = e.frame.score;
  EXPECT_GE(score, 23000);
  EXPECT_EQ(ev.back(), "exit");
}

TEST(Demos, TourEntersEveryRoomOfPlay) {
  const std::string script = demo("tour.txt");
  ASSERT_FALSE(script.empty());
  Replay r(script);
  std::set<std::pair<int, int>> entered;
  for (const FrameValues& start : r.g.roomStarts())
    entered.insert({static_cast<int>(start.roomX), static_cast<int>(start.roomY)});
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 10; ++x) {
      RoomKind k = roomKind(x, y);
      if (k == RoomKind::Play || k == RoomKind::Start) {
        EXPECT_TRUE(entered.count({x, y})) << "room (" << x << ", " << y << ") never entered";
      }
    }
}

// A room with the gem, coins for the barrier's score and the chest behind the
// barrier, under a floor with one gap; with `wayOut`, an opening beside the
// chest into the next room.
std::vector<std::string> smallRoom(bool wayOut) {
  std::vector<std::string> rows(18, "M" + std::string(28, '.') + "M");
  rows[0] = rows[17] = std::string(30, 'M');
  rows[16] = "M.!" + std::string(24, 'O') + (wayOut ? "P.." : "P.M");  // the gem and 24 coins on the floor
  rows[15] = "M" + std::string(26, '.') + (wayOut ? "PE." : "PEM");
  rows[14] = "M" + std::string(26, '.') + "--M";
  rows[13] = "M" + std::string(28, 'O') + "M";
  rows[12] = "M" + std::string(28, '-') + "M";
  rows[12][10] = '.';
  rows[10] = "M" + std::string(28, 'O') + "M";
  return rows;
}

const WorldData& smallWorld() {
  static const WorldData& world = [] () -> const WorldData& {
    test::TestWorld w;
    w.room(1, 1, smallRoom(false));
    return test::PlayRun::keptWorld(w);
  }();
  return world;
}

// The same room with its way out into the next room, which the game that
// wins does not need.
const WorldData& smallWorldWithASideRoom() {
  static const WorldData& world = [] () -> const WorldData& {
    test::TestWorld w;
    w.room(1, 1, smallRoom(true));
    std::vector<std::string> side(18, "M" + std::string(28, '.') + "M");
    side[0] = side[17] = std::string(30, 'M');
    side[15][0] = side[16][0] = '.';
    w.room(2, 1, side);
    return test::PlayRun::keptWorld(w);
  }();
  return world;
}

SolveResult solveSmallWorld(unsigned threads, bool report = false, const WorldData& world = smallWorld()) {
  SolveOptions o;
  o.nodeLimit = 400000;
  o.threads = threads;
  return solveWorld(world, o, report);
}

// The solver wins a small world of its own by going for the nearest items,
// and its script, replayed, reaches the closing screen.
TEST(Solver, WinsASmallWorldAndItsScriptReplays) {
  const SolveResult r = solveSmallWorld(1);
  ASSERT_TRUE(r.won);
  EXPECT_GE(r.finalScore, 23000);
  test::HeadlessGame g(r.script, 100000, smallWorld());
  g.run([&] { runProgram(g.game); });
  auto ev = g.events();
  EXPECT_NE(std::find(ev.begin(), ev.end(), "closingRoom"), ev.end());
  EXPECT_EQ(ev.back(), "exit");
}

// Threads only play frames the search would play alone: the same script,
// frame for frame, whatever their number and however they happen to run;
// more threads than a state has frames share out the frames of several.
TEST(Solver, TheSameScriptForEveryNumberOfThreads) {
  const SolveResult alone = solveSmallWorld(1);
  ASSERT_TRUE(alone.won);
  for (unsigned threads : {2u, 3u, 4u, 2u, 4u, 8u, 16u}) {
    const SolveResult r = solveSmallWorld(threads);
    EXPECT_EQ(r.script, alone.script) << threads << " threads";
    EXPECT_EQ(r.frames, alone.frames) << threads << " threads";
  }
}

// A search has a share of its pool of states for each thread, 64 at most:
// more threads asked for are as many as it can use, and find the same.
TEST(Solver, MoreThreadsThanASearchCanUseFindTheSame) {
  const SolveResult alone = solveSmallWorld(1);
  ASSERT_TRUE(alone.won);
  for (unsigned threads : {65u, 200u}) {
    const SolveResult r = solveSmallWorld(threads);
    EXPECT_EQ(r.script, alone.script) << threads << " threads";
  }
}

// The threads of a solve: those asked for, else one for each core, and never
// more than a search can use, on a machine of any size.
TEST(Solver, ThreadsForEveryNumberOfCores) {
  struct Case {
    unsigned asked, cores, threads;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 1},      // the number of cores is not known
                                         {0, 1, 1},
                                         {0, 15, 15},
                                         {0, 64, 64},
                                         {0, 65, 64},    // a machine with more cores than a search can use
                                         {0, 256, 64},
                                         {3, 256, 3},    // -j is taken as asked
                                         {64, 1, 64},
                                         {65, 4, 64},    // more than a search can use
                                         {1000, 0, 64}}) {
    EXPECT_EQ(solverThreads(c.asked, c.cores), c.threads) << c.asked << " asked, " << c.cores << " cores";
  }
}

// Where the system refuses every new thread (a machine at its limit of
// processes), the solver plays every frame itself and finds the same. The
// test runs again in a process of its own into which a library that refuses
// threads is preloaded.
TEST(Solver, TheSameScriptWhereNoThreadCanBeStarted) {
  if (std::getenv("TAMRIK_THREADS_REFUSED")) {
    const SolveResult alone = solveSmallWorld(1, true, smallWorldWithASideRoom());
    const SolveResult r = solveSmallWorld(8, true, smallWorldWithASideRoom());
    ASSERT_TRUE(alone.won);
    EXPECT_EQ(r.script, alone.script);
    EXPECT_EQ(r.report, alone.report);
    return;
  }
  const std::string filter = "--gtest_filter=Solver.TheSameScriptWhereNoThreadCanBeStarted";
  // The address sanitizer wants to be loaded first; the preload comes before it.
  const std::string cmd = std::string("TAMRIK_THREADS_REFUSED=1 LD_PRELOAD='") + TAMRIK_NO_THREADS +
                          "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" /proc/" + std::to_string(::getpid()) +
                          "/exe " + filter + " >/dev/null 2>&1";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "the test's own process died";
  EXPECT_EQ(WEXITSTATUS(raw), 0) << "run " << filter << " with TAMRIK_THREADS_REFUSED=1 and LD_PRELOAD=" << TAMRIK_NO_THREADS;
}

// The report's detours into the rooms the game did not enter run side by
// side with more threads: each room's answer is still the one found alone.
TEST(Solver, TheSameReportForEveryNumberOfThreads) {
  const SolveResult alone = solveSmallWorld(1, true, smallWorldWithASideRoom());
  ASSERT_TRUE(alone.won);
  EXPECT_NE(std::find(alone.report.begin(), alone.report.end(), "room (2, 1) entered: yes"), alone.report.end());
  for (unsigned threads : {2u, 4u, 8u}) {
    const SolveResult r = solveSmallWorld(threads, true, smallWorldWithASideRoom());
    EXPECT_EQ(r.report, alone.report) << threads << " threads";
    EXPECT_EQ(r.allReachable, alone.allReachable) << threads << " threads";
    EXPECT_EQ(r.script, alone.script) << threads << " threads";
  }
}

// The solver on a stack of 128 KB, as the game runs: its games (each holds
// the machine's screen pages) live on the heap, the detours' searches too,
// and each thread of the solver has a stack of the same size. The winning
// script and the report are the same as on any stack.
TEST(SmallStack, TheSolverRunsOnASmallStack) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tamrik-solver-stack-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "small.txt", std::ios::binary) << writeWorld(smallWorld());
  std::ofstream(dir / "side.txt", std::ios::binary) << writeWorld(smallWorldWithASideRoom());
  struct Case {
    std::string args;
    bool report;  // a report is printed; else a script is written
  };
  std::map<std::string, std::string> outputs;  // of each row, by the world and what it asks
  for (const Case& c : std::vector<Case>{{"--world small.txt --out won.txt -j 1", false},
                                         {"--world small.txt --out won.txt -j 4", false},
                                         {"--world side.txt --report -j 1", true},
                                         {"--world side.txt --report -j 4", true}}) {
    fs::remove(dir / "won.txt");
    const std::string cmd = "cd '" + dir.string() + "' && ulimit -s 128 && exec '" + TAMRIK_EXE + "' --solve " +
                            c.args + " </dev/null >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    const std::string err = test::slurp(dir / "err.txt");
    // Both worlds are won: status 0, even where the report says "no".
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
        << c.args << ": " << (WIFSIGNALED(raw) ? ::strsignal(WTERMSIG(raw)) : err);
    EXPECT_NE(err.find("tamrik: won after "), std::string::npos) << c.args << ": " << err;
    const std::string asked = c.args.substr(0, c.args.find(" -j"));
    const std::string output = test::slurp(dir / "out.txt") + test::slurp(dir / "won.txt");
    EXPECT_TRUE(c.report || output.rfind("# Tamrik: a winning game", 0) == 0) << c.args << ": " << output;
    EXPECT_TRUE(!c.report || output.find("room (2, 1) entered: yes\n") != std::string::npos) << c.args << ": " << output;
    if (!outputs.count(asked)) outputs[asked] = output;
    EXPECT_EQ(output, outputs[asked]) << c.args;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tamrik
