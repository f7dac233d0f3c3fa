// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "draw/effects.h"
#include "draw/animation.h"
#include "play/life.h"
#include "play/session.h"
#include "draw/sprites.h"
#include "screens/screens.h"
#include "play/program.h"
#include "test_support.h"

namespace tamrik {
namespace {

using test::PlayRun;
using test::TestWorld;

const std::string kWall(30, 'M');
const std::string kAir = "M" + std::string(28, '.') + "M";

// A room with nothing in it but its walls, and some cells set.
struct Cell {
  int row, column;
  char c;
};
std::vector<std::string> room(const std::vector<Cell>& cells = {}) {
  std::vector<std::string> rows(18, kAir);
  rows[0] = rows[17] = kWall;
  for (const auto& c : cells) rows[static_cast<std::size_t>(c.row - 1)][static_cast<std::size_t>(c.column - 1)] = c.c;
  return rows;
}

// Standing at (100, 160) the feet are on row 18, the ground probes look at
// column 11, and the item cell is row 17, column 11.
constexpr Single kX = 100, kY = 160;

TEST(Jump, CourseFromLevelGround) {
  PlayRun run(TestWorld().room(1, 1, room()), "1 tap space\n", 40);
  run.play(kX, kY);
  auto f = run.frames();
  ASSERT_GE(f.size(), 27u);
  struct Row {
    int windup, rise, jumping, falling;
    double y;
  };
  std::vector<Row> want = {{1, 0, 0, 0, 160}, {2, 0, 1, 0, 160}, {3, 0, 1, 0, 160}, {4, 0, 1, 0, 160},
                           {5, 0, 1, 0, 160}, {0, 1, 1, 0, 160}};
  for (int i = 2; i <= 10; ++i) want.push_back({0, i, 1, 0, 160.0 - 5 * (i - 1)});
  want.push_back({0, 0, 0, 0, 115});
  for (int i = 1; i <= 9; ++i) want.push_back({0, 0, 0, 1, 115.0 + 5 * i});
  want.push_back({0, 0, 0, 0, 160});
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(f[i].windupStep, want[i].windup) << "frame " << i;
    EXPECT_EQ(f[i].riseStep, want[i].rise) << "frame " << i;
    EXPECT_EQ(f[i].jumping, want[i].jumping) << "frame " << i;
    EXPECT_EQ(f[i].falling, want[i].falling) << "frame " << i;
    EXPECT_EQ(f[i].playerY, want[i].y) << "frame " << i;
  }
}

TEST(Jump, SafeJumpCarriesFortyPixelsAndEnds) {
  PlayRun run(TestWorld().room(1, 1, room()), "1 tap kp9\n", 40);
  run.play(kX, kY);
  auto f = run.frames();
  ASSERT_GE(f.size(), 28u);
  EXPECT_EQ(f[0].safeStep, 1);  // started in frame 0, counted from frame 1 on
  EXPECT_EQ(f[0].windupStep, 1);
  EXPECT_EQ(f[0].playerX, 100);
  EXPECT_EQ(f[5].playerX, 100);
  EXPECT_EQ(f[6].playerX, 102);
  EXPECT_EQ(f[25].playerX, 140);
  EXPECT_EQ(f[26].playerX, 140);
  EXPECT_EQ(f[25].playerY, 160);
  EXPECT_NE(f[25].safeStep, 0);
  EXPECT_EQ(f[26].safeStep, 0);  // over after two frames on the ground
  EXPECT_EQ(f[26].safeDir, 0);
}

TEST(Jump, SpringGivesTheHigherJump) {
  PlayRun run(TestWorld().room(1, 1, room({{17, 11, 'F'}})), "3 tap space\n", 60);
  run.play(kX, kY);
  auto f = run.frames();
  ASSERT_GE(f.size(), 30u);
  EXPECT_EQ(f[0].jumpHeight, 20);
  EXPECT_EQ(f[0].score, 125);
  Single top = 160;
  for (const auto& l : f) top = std::min(top, l.playerY);
  EXPECT_EQ(top, 160 - 95);
}

TEST(Walls, RightAndLeftStopAtTheWall) {
  struct Case {
    const char* key;
    Single x;
    int wallColumn;
    double stop;
  };
  for (const Case& c : std::vector<Case>{{"right", 38, 6, 40}, {"left", 44, 4, 40}}) {
    PlayRun run(TestWorld().room(1, 1, room({{17, c.wallColumn, 'M'}})),
                std::string("1 down ") + c.key + "\n", 20);
    run.play(c.x, kY);
    auto f = run.frames();
    ASSERT_GE(f.size(), 10u);
    EXPECT_EQ(f.back().playerX, c.stop) << c.key;
  }
  // Held left while facing right against a wall on the left: facing stays "R".
  PlayRun run(TestWorld().room(1, 1, room({{17, 4, 'M'}})), "1 down left\n", 10);
  run.play(40, kY);
  EXPECT_EQ(run.frames().back().facing, Facing::Right);
  EXPECT_EQ(run.frames().back().playerX, 40);
}

TEST(Probes, RoundingOfTheWholeExpression) {
  test::HeadlessGame g("");
  Game& game = g.game;
  game.state.screenMode = 7;
  g.pc.screen.setMode(7);
  initWorld(game, buildSprites);
  // A one-cell ledge carries the figure while any of the nine probes is on it.
  struct Case {
    Single x;
    int column;
    bool stands;
  };
  for (const Case& c : std::vector<Case>{{52, 7, true},   // k = 4: 56 gives column 7
                                         {52, 8, false},
                                         {44, 6, true},   // k = 1: 45 gives 5.5 + 1 = 6.5 -> 6
                                         {44, 5, true},
                                         {44, 4, false},  // 40 gives 5, 39.99 not reached
                                         {46, 5, true}}) {
    for (int r = 1; r <= 18; ++r)
      for (int col = 1; col <= 30; ++col) game.world.map.set(r, col, '.');
    game.world.map.set(18, c.column, '-');
    game.state.playerX = c.x;
    game.state.playerY = 160;
    game.state.falling = 0;
    probeGround(game);
    EXPECT_EQ(game.state.falling == 0, c.stands) << "x " << c.x << " ledge in column " << c.column;
  }
}

TEST(Tiles, UnknownCodesAreOpen) {
  // Characters beyond the classes' codes 0 to 100 neither stop, hold nor harm the figure.
  for (char c : {'e', 'z', '~'}) {
    PlayRun run(TestWorld().room(1, 1, room({{17, 6, c}})), "1 down right\n", 20);
    run.play(38, kY);
    auto f = run.frames();
    ASSERT_GE(f.size(), 10u);
    EXPECT_GT(f.back().playerX, 56) << c;
    EXPECT_EQ(f.back().energy, 50) << c;
  }
  PlayRun fall(TestWorld().room(1, 1, room({{18, 11, 'z'}})), "", 4);
  fall.play(kX, kY);
  EXPECT_EQ(fall.frames().back().roomY, 2);  // fell through into the room below
}

TEST(Tiles, ItemsGivePointsAndMore) {
  struct Case {
    char item;
    double score, energy, jumpHeight;
    int flashes;
  };
  for (const Case& c : std::vector<Case>{{'+', 100, 50, 10, 1},
                                         {'O', 50, 50, 10, 0},
                                         {'3', 50, 50, 10, 0},
                                         {'!', 20000, 50, 10, 0},
                                         {'F', 125, 50, 20, 1},
                                         {'4', 25, 50, 10, 5},
                                         {'A', 25, 50, 10, 5},
                                         {'.', 0, 50, 10, 0},
                                         {'2', 0, 50, 10, 0},
                                         {'*', 0, 50, 10, 0}}) {
    PlayRun run(TestWorld().room(1, 1, room({{17, 11, c.item}})), "", 12);
    run.play(kX, kY);
    auto f = run.frames();
    ASSERT_FALSE(f.empty()) << c.item;
    EXPECT_EQ(f[0].score, c.score) << c.item;
    EXPECT_EQ(f[0].energy, c.energy) << c.item;
    EXPECT_EQ(f[0].jumpHeight, c.jumpHeight) << c.item;
    EXPECT_EQ(f[0].flashes, c.flashes) << c.item;
    EXPECT_EQ(run.game.world.map.at(17, 11), c.item == '2' || c.item == '*' ? c.item : '.') << c.item;
  }
}

TEST(Tiles, KeyOpensItsDoorsEverywhereAndTheyStillLookTheSame) {
  PlayRun run(TestWorld().room(1, 1, room({{17, 11, '8'}, {17, 14, '9'}})).room(2, 1, room({{5, 5, '9'}})),
              "", 20);
  run.play(kX, kY);
  EXPECT_EQ(run.game.world.flags.of('9'), 0.0f);
  EXPECT_EQ(run.game.world.flags.of('5'), 1.0f);
  EXPECT_EQ(run.game.world.map.at(17, 14), '9');
  EXPECT_EQ(run.game.world.store.row(2, 1, 5)[4], '9');
}

TEST(Tiles, SpikesDrainTheEnergyAndALifeIsLost) {
  PlayRun run(TestWorld().room(1, 1, room({{18, 11, 'S'}})), "", 200);
  run.play(kX, kY);
  auto f = run.frames();
  ASSERT_GE(f.size(), 27u);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(f[static_cast<std::size_t>(i)].energy, 48 - 2 * i) << "frame " << i;
    EXPECT_EQ(f[static_cast<std::size_t>(i)].flashes, 1);
  }
  EXPECT_EQ(f[24].tick, 50u);  // each frame lasts two ticks: the delay and the flash
  // Frame 25 loses the life and goes on from the entry point, on the spike again.
  EXPECT_EQ(f[25].lives, 3);
  EXPECT_EQ(f[25].lifeLost, 1);
  EXPECT_EQ(f[25].energy, 48);
  // Frame 26 flashes and restarts the room; the next frame line is frame 27.
  EXPECT_EQ(f[26].frame, 27u);
  EXPECT_EQ(f[26].lifeLost, 0);
}

TEST(Tiles, DeadlyGroundEmptiesTheEnergyWithTwoFlashes) {
  PlayRun run(TestWorld().room(1, 1, room({{18, 11, 'X'}})), "", 12);
  run.play(kX, kY);
  auto f = run.frames();
  ASSERT_GE(f.size(), 2u);
  EXPECT_EQ(f[0].energy, -2);
  EXPECT_EQ(f[0].flashes, 2);
  EXPECT_EQ(f[1].lives, 3);
}

TEST(Tiles, FloorTilesChangeUnderTheFeet) {
  // ";" at the feet turns into stone; "U" with open room below sinks a row.
  PlayRun hidden(TestWorld().room(1, 1, room({{17, 11, ';'}})), "", 5);
  hidden.play(kX, 150);
  EXPECT_EQ(hidden.game.world.map.at(17, 11), 'M');
  EXPECT_EQ(hidden.frames()[0].playerY, 150);

  PlayRun sink(TestWorld().room(1, 1, room({{16, 11, 'U'}})), "", 5);
  sink.play(kX, 140);
  auto f = sink.frames();
  EXPECT_EQ(f[0].playerY, 140);  // the block sank, the figure has not fallen yet
  EXPECT_EQ(f[1].playerY, 145);
  EXPECT_EQ(sink.game.world.map.at(16, 11), '.');
  EXPECT_EQ(sink.game.world.map.at(17, 11), 'U');

  // A "U" in the last row has no row below it and stays.
  PlayRun bottom(TestWorld().room(1, 1, room({{18, 11, 'U'}})), "", 5);
  bottom.play(kX, kY);
  EXPECT_EQ(bottom.game.world.map.at(18, 11), 'U');
  EXPECT_EQ(bottom.frames().back().playerY, 160);
}

TEST(Tiles, ConveyorCarriesAndTheArrowsAreNotRead) {
  std::vector<Cell> belt;
  for (int c = 8; c <= 16; ++c) belt.push_back({18, c, '>'});
  PlayRun run(TestWorld().room(1, 1, room(belt)), "1 down left\n", 8);
  run.play(kX, kY);
  auto f = run.frames();
  ASSERT_GE(f.size(), 6u);
  EXPECT_EQ(f[0].onConveyor, 1);
  EXPECT_EQ(f[5].playerX, 112);
  EXPECT_EQ(f[5].moveCommand, MoveCommand::Right);
  EXPECT_EQ(f[5].walkFrame, 1);  // no walking phases on a belt
}

TEST(Rooms, WalkingOffTheRightEdgeEntersTheNextRoom) {
  auto left = room({{17, 30, '.'}, {16, 30, '.'}, {15, 30, '.'}, {17, 29, 'O'}});
  auto right = room({{17, 1, '.'}, {16, 1, '.'}, {15, 1, '.'}});
  PlayRun run(TestWorld().room(1, 1, left).room(2, 1, right), "1 down right\n20 up right\n21 down left\n", 40);
  run.play(276, kY);
  std::vector<double> rooms;
  for (const FrameValues& start : run.roomStarts()) rooms.push_back(start.roomX * 1000 + start.playerX);
  // Out at 286 into room 2 at x 10; back at 4 or less into room 1 at x 280.
  ASSERT_GE(rooms.size(), 3u);
  EXPECT_EQ(rooms[0], 1276);
  EXPECT_EQ(rooms[1], 2010);
  EXPECT_EQ(rooms[2], 1280);
  // The coin taken on the way out stays taken: the room was stored when left.
  EXPECT_EQ(run.game.world.store.row(1, 1, 17)[28], '.');
  EXPECT_EQ(run.game.state.score, 50.0f);
}

TEST(Rooms, AnEdgeOutsideTheGridHoldsAndTheNextLimitIsTried) {
  // Past two limits at once in a corner room: the edge toward the outside of
  // the grid holds like a wall, the other one leads on.
  struct Case {
    const char* what;
    Single roomX, roomY, x, y;
    double wantRoomX, wantRoomY, wantX, wantY;
  };
  for (const Case& c : {Case{"right and bottom of (10, 1)", 10, 1, 286, 166, 10, 2, 286, 10},
                        Case{"left and top of (1, 2)", 1, 2, 4, 4, 1, 1, 4, 160},
                        Case{"right and top of (10, 2)", 10, 2, 286, 4, 10, 1, 286, 160}}) {
    PlayRun run(TestWorld(), "", 3);
    run.play(c.x, c.y, c.roomX, c.roomY);
    const std::vector<FrameValues> starts = run.roomStarts();
    ASSERT_GE(starts.size(), 2u) << c.what;
    EXPECT_EQ(starts[1].roomX, c.wantRoomX) << c.what;
    EXPECT_EQ(starts[1].roomY, c.wantRoomY) << c.what;
    EXPECT_EQ(starts[1].playerX, c.wantX) << c.what;
    EXPECT_EQ(starts[1].playerY, c.wantY) << c.what;
  }
}

TEST(Rooms, ALostLifeBringsTheRoomBackAsStored) {
  PlayRun run(TestWorld().room(1, 1, room({{17, 11, 'O'}, {18, 11, 'X'}})), "", 40);
  run.play(kX, kY);
  auto f = run.frames();
  ASSERT_GE(f.size(), 3u);
  EXPECT_EQ(f[0].score, 50);
  // Frame 1 loses the life and meets the deadly ground again at the entry
  // point; frame 2 restarts the room, and in frame 3 the coin is back and
  // taken again, while the energy left at -2 costs the next life at once.
  EXPECT_EQ(f[1].lives, 3);
  EXPECT_EQ(f[1].score, 50);
  EXPECT_EQ(f[2].frame, 3u);
  EXPECT_EQ(f[2].score, 100);
  EXPECT_EQ(f[2].lives, 2);
}

TEST(Rooms, TheFifthLostLifeEndsTheGame) {
  PlayRun run(TestWorld().room(1, 1, room({{18, 11, 'X'}})), "", 20000);
  auto end = run.play(kX, kY);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, SessionEnd::GameOver);
  auto ev = run.events();
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "roomStart"), 6);
  EXPECT_EQ(ev.back(), "gameOver");
  EXPECT_EQ(run.game.state.lives, -1.0f);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(run.pc.screen.shownColour(k), k);
}

TEST(Rooms, BarrierOpensAtTheScore) {
  struct Case {
    Single score;
    Single flag;
  };
  for (const Case& c : std::vector<Case>{{22999, 1}, {23000, 0}}) {
    PlayRun run(TestWorld().room(1, 1, room()), "", 3);
    run.game.state.score = c.score;
    run.game.state.lives = 4;
    run.game.state.energy = 50;
    run.game.state.jumpHeight = 10;
    run.play(kX, kY, 1, 1, true);
    EXPECT_EQ(run.game.world.flags.of('P'), c.flag) << c.score;
  }
}

TEST(Animation, FirstInFrameFiftyOneThenEveryFortyNine) {
  PlayRun run(TestWorld().room(1, 1, room({{5, 5, '1'}, {5, 6, '2'}, {6, 5, 'O'}})), "", 110);
  run.play(kX, kY);
  auto f = run.frames();
  ASSERT_GE(f.size(), 100u);
  EXPECT_EQ(f[49].objectTick, 50);
  EXPECT_EQ(f[50].objectTick, 2);
  EXPECT_EQ(f[98].objectTick, 50);
  EXPECT_EQ(f[99].objectTick, 2);
  // Two calls: everything is back as it was.
  EXPECT_EQ(run.game.world.map.at(5, 5), '1');
  EXPECT_EQ(run.game.world.map.at(5, 6), '2');
  EXPECT_EQ(run.game.world.map.at(6, 5), 'O');
}

TEST(Animation, TheFiguresCellIsLeftAlone) {
  struct Case {
    Single x, y;
    int row, column;
  };
  for (const Case& c : std::vector<Case>{{20, 40, 5, 3}, {20, 15, 2, 3}, {20, 25, 4, 3}}) {
    test::HeadlessGame g("");
    g.game.state.screenMode = 7;
    g.pc.screen.setMode(7);
    initWorld(g.game, buildSprites);
    for (int r = 1; r <= 18; ++r)
      for (int col = 1; col <= 30; ++col) g.game.world.map.set(r, col, '2');
    g.game.state.playerX = c.x;
    g.game.state.playerY = c.y;
    animateTiles(g.game);
    for (int r = 1; r <= 18; ++r)
      for (int col = 1; col <= 30; ++col)
        ASSERT_EQ(g.game.world.map.at(r, col), r == c.row && col == c.column ? '2' : '1') << r << "," << col;
  }
}

TEST(Question, NoGoesOnWithTheCommandStillQuitAndYesEnds) {
  PlayRun run(TestWorld().room(1, 1, room()), "3 tap esc\n6 tap n\n10 tap e\n14 tap j\n", 40);
  auto end = run.play(kX, kY);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, SessionEnd::Quit);
  auto f = run.frames();
  bool sawQuit = false;
  for (std::size_t i = 0; i + 1 < f.size(); ++i)
    if (f[i].moveCommand == MoveCommand::Quit) {
      sawQuit = true;
      EXPECT_EQ(f[i + 1].moveCommand, MoveCommand::None);
    }
  EXPECT_TRUE(sawQuit);
  auto ev = run.events();
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "question"), 2);
}

TEST(Pause, PWaitsForAKey) {
  PlayRun run(TestWorld().room(1, 1, room()), "3 tap p\n50 tap x\n", 60);
  run.play(kX, kY);
  auto ev = run.events();
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "pause"), 1);
  auto f = run.frames();
  // The frame that paused ends after the key at tick 50.
  bool found = false;
  for (const auto& l : f) found |= l.tick == 50u;
  EXPECT_TRUE(found);
}

TEST(Closing, TreasureDissolvesShowsTheRoomAndTheScore) {
  // A key pressed during the dissolve is lost; one after the closing room ends its loop.
  PlayRun run(TestWorld().room(1, 1, room({{17, 11, 'E'}, {17, 12, 'O'}})), "1 tap a\n30 tap b\n40 tap c\n", 100);
  auto end = run.play(kX - 2, kY);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, SessionEnd::Won);
  auto ev = run.events();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[ev.size() - 2], "closingRoom");
  EXPECT_EQ(ev.back(), "finalScore");
  EXPECT_EQ(run.pc.tick(), 40u);
  // " 0 Punkte !" from column 15, in yellow, though the screen set no colour.
  EXPECT_TRUE(test::textShows(run.pc.screen, 12, 15, " 0 Punkte !", 14));
  run.pc.removeKeyHandler();
  EXPECT_EQ(run.pc.readKey(), "c");  // left for the main menu
}


TEST(Jump, ArrowsCannotSteerARunningSafeJump) {
  PlayRun run(TestWorld().room(1, 1, room()), "1 tap kp9\n8 down left\n", 40);
  run.play(kX, kY);
  auto f = run.frames();
  ASSERT_GE(f.size(), 27u);
  EXPECT_EQ(f[25].playerX, 140);
}

TEST(Tiles, CeilingSpikeOverheadAtTheJumpKeyCostsTwenty) {
  PlayRun run(TestWorld().room(1, 1, room({{16, 11, 'V'}})), "1 tap space\n", 30);
  run.play(kX, kY);
  auto f = run.frames();
  ASSERT_GE(f.size(), 10u);
  EXPECT_EQ(f[9].energy, 30);
  for (const auto& l : f) EXPECT_EQ(l.playerY, 160);  // the figure never leaves the ground
}

TEST(Tiles, HiddenWallTargetRowByHeight) {
  // At y = 10t + 5 the target row is the ";" itself for t even, the cell under it for t odd.
  struct Case {
    Single y;
    int wallRow, changedRow;
  };
  for (const Case& c : std::vector<Case>{{150, 17, 17}, {145, 16, 16}, {135, 15, 16}}) {
    PlayRun run(TestWorld().room(1, 1, room({{c.wallRow, 11, ';'}})), "", 3);
    run.play(kX, c.y);
    EXPECT_EQ(run.game.world.map.at(c.changedRow, 11), 'M') << c.y;
    if (c.changedRow != c.wallRow) {
      EXPECT_EQ(run.game.world.map.at(c.wallRow, 11), ';') << c.y;
    }
  }
}

TEST(Tiles, JumpFromAConveyorDriftsAndAsksAgainAfterNo) {
  std::vector<Cell> belt;
  for (int c = 6; c <= 14; ++c) belt.push_back({18, c, '>'});
  PlayRun drift(TestWorld().room(1, 1, room(belt)), "1 tap space\n1 down left\n", 30);
  drift.play(80, kY);
  auto f = drift.frames();
  ASSERT_GE(f.size(), 15u);
  // Frames 6 to 14 rise; the figure is carried right all the while, left held or not.
  EXPECT_LT(f[6].playerY, 160);
  EXPECT_EQ(f[14].playerX - f[6].playerX, 16);

  // During the rise the ground probe does not run, so after "N" the command
  // stays quit and the question comes again.
  std::string keys = "1 tap space\n9 tap esc\n";
  for (int t = 12; t < 60; t += 3) keys += std::to_string(t) + " tap n\n";
  PlayRun run(TestWorld().room(1, 1, room(belt)), keys, 60);
  run.play(80, kY);
  auto ev = run.events();
  EXPECT_GE(std::count(ev.begin(), ev.end(), "question"), 2);
}

TEST(Rooms, FallingAndRisingAcrossGoOnInTheNextRoom) {
  auto top = room({{18, 11, '.'}, {18, 12, '.'}});
  auto bottom = room({{1, 11, '.'}, {1, 12, '.'}});
  PlayRun fall(TestWorld().room(1, 1, top).room(1, 2, bottom), "", 40);
  fall.play(kX, 140);
  std::vector<FrameValues> starts = fall.roomStarts();
  ASSERT_GE(starts.size(), 2u);
  EXPECT_EQ(starts[1].roomY, 2);
  EXPECT_EQ(starts[1].playerY, 10);
  EXPECT_EQ(starts[1].falling, 1);
  EXPECT_EQ(starts[1].objectTick, 0);

  auto ledge = bottom;
  ledge[5][10] = 'M';  // under the figure at y 40
  PlayRun rise(TestWorld().room(1, 1, top).room(1, 2, ledge), "1 tap space\n", 40);
  rise.play(kX, 40, 1, 2);
  starts = rise.roomStarts();
  ASSERT_GE(starts.size(), 2u);
  EXPECT_EQ(starts[1].roomY, 1);
  EXPECT_EQ(starts[1].playerY, 160);
  EXPECT_EQ(starts[1].jumping, 1);
  EXPECT_GT(starts[1].riseStep, 0);
}

TEST(Closing, TheKeyAfterTheScoreReachesTheMenu) {
  TestWorld w;
  w.room(1, 1, room({{2, 2, 'E'}}));
  test::HeadlessGame g("100 tap 1\n110 tap x\n120 tap 1\n", 300, PlayRun::keptWorld(w));
  g.run([&] { runProgram(g.game); });
  auto ev = g.events();
  std::vector<std::string> want = {"title", "menu", "newGame", "roomStart", "closingRoom", "finalScore",
                                   "menu", "newGame", "roomStart"};
  ASSERT_GE(ev.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(ev.begin(), ev.begin() + static_cast<long>(want.size())), want);
}

// The world editor's test game starts at once, with no title, in the room and
// at the place it is given.
TEST(Flow, ATestGameStartsInItsRoomAndPlace) {
  test::HeadlessGame g("", 400);
  g.run([&] { runTestGame(g.game, 3, 1, 10, 40); });
  const auto ev = g.events();
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev.front(), "newGame");
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "title"), 0);
  const auto starts = g.roomStarts();
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts[0].roomX, 3);
  EXPECT_EQ(starts[0].roomY, 1);
  EXPECT_EQ(starts[0].playerX, 10);
  EXPECT_EQ(starts[0].playerY, 40);
}

}  // namespace
}  // namespace tamrik
