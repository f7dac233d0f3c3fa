// SPDX-License-Identifier: GPL-2.0-or-later
// The figure is drawn by exclusive-or, shown at the start of a frame and taken
// away before it moves. A screen that comes up in the middle of a frame and
// draws the room again must leave exactly one figure, where the figure is.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "draw/player.h"
#include "draw/tiles.h"
#include "test_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::PlayRun;
using test::TestWorld;

std::vector<std::string> floorRoom(char item) {
  std::vector<std::string> rows(18, "M" + std::string(28, '.') + "M");
  rows[0] = rows[17] = std::string(30, 'M');
  rows[16][10] = item;  // row 17, column 11: where the figure starts
  return rows;
}

// The room part of the picture as it must be now: the room drawn afresh with
// one figure placed on it.
DrawingSurface::Page roomWithOneFigure(Game& game) {
  drawRoom(game);
  if (const SpriteImage* img = playerImage(game))
    game.pc.screen.place(game.state.playerX + 10, game.state.playerY + 10, *img, PlaceAction::Xor);
  return game.pc.screen.displayed();
}

TEST(Figure, OneFigureAfterEveryScreenInTheMiddleOfAFrame) {
  const fs::path dir = fs::temp_directory_path() / ("tamrik-figure-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  DirectorySaveStore store(dir.string());
  struct Case {
    const char* what;
    char item;         // at the figure's start
    const char* keys;  // the run ends at tick 24, the figure shown
  };
  const Case cases[] = {
      {"K+L, then Esc", '.', "3 down k\n3 down l\n6 tap esc\n"},
      {"K+L, then slot 1", '.', "3 down k\n3 down l\n6 tap 1\n"},
      {"a disk, then Esc", 'D', "5 tap esc\n"},
      {"a disk, then slot 2", 'D', "5 tap 2\n"},
      {"the question, answered N", '.', "3 tap esc\n6 tap n\n"},
      {"K+L, Esc, then walking", '.', "3 down k\n3 down l\n6 tap esc\n10 down right\n"},
      {"K+L, slot 1, then walking", '.', "3 down k\n3 down l\n6 tap 1\n10 down right\n"},
      {"a disk, Esc, then walking", 'D', "5 tap esc\n10 down left\n"},
      {"the question, N, then walking", '.', "3 tap esc\n6 tap n\n10 down right\n"},
  };
  for (const Case& c : cases) {
    PlayRun run(TestWorld().room(1, 1, floorRoom(c.item)), c.keys, 24);
    run.game.saves = &store;
    run.play(100, 160);
    ASSERT_FALSE(run.frames().empty()) << c.what;
    const DrawingSurface::Page shown = run.pc.screen.displayed();
    const DrawingSurface::Page want = roomWithOneFigure(run.game);
    int wrong = 0;
    for (std::size_t i = 10 * DrawingSurface::kWidth; i < 190 * DrawingSurface::kWidth; ++i)
      wrong += shown[i] != want[i];
    EXPECT_EQ(wrong, 0) << c.what << ": the figure at (" << run.game.state.playerX << ", "
                        << run.game.state.playerY << ")";
  }
  fs::remove_all(dir);
}

// The coins blink every 49 frames, drawn afresh while the figure is shown. A
// figure that stands or jumps half over a coin's cell must stay whole, and no
// piece of it may stay behind on the coin once it moves on.
TEST(Figure, OneFigureBesideABlinkingCoin) {
  std::vector<std::string> rows = floorRoom('.');
  // A column of coins left of the start, which a figure half over it does not take.
  for (const int r : {13, 14, 15, 16}) rows[static_cast<std::size_t>(r)][9] = 'O';
  struct Case {
    const char* what;
    const char* keys;
  };
  const Case cases[] = {
      {"standing half over the coins", "3 down left\n5 up left\n"},
      {"past the blink, walking away to the right", "3 down left\n5 up left\n54 down right\n"},
      {"past the blink, walking on into the coin", "3 down left\n5 up left\n54 down left\n"},
      {"past the blink, jumping beside the coins", "3 down left\n5 up left\n54 down space\n55 up space\n"},
      {"jumping beside the coins through the blink", "3 down left\n5 up left\n44 down space\n45 up space\n"},
  };
  for (const Case& c : cases)
    for (const std::uint64_t end : {52u, 54u, 56u, 58u, 60u, 64u, 70u, 80u, 99u, 102u}) {
      PlayRun run(TestWorld().room(1, 1, rows), c.keys, end);
      run.play(100, 160);
      ASSERT_FALSE(run.frames().empty()) << c.what;
      const DrawingSurface::Page shown = run.pc.screen.displayed();
      const DrawingSurface::Page want = roomWithOneFigure(run.game);
      int wrong = 0;
      for (std::size_t i = 10 * DrawingSurface::kWidth; i < 190 * DrawingSurface::kWidth; ++i)
        wrong += shown[i] != want[i];
      EXPECT_EQ(wrong, 0) << c.what << ", tick " << end << ": the figure at (" << run.game.state.playerX << ", "
                          << run.game.state.playerY << ")";
    }
}

}  // namespace
}  // namespace tamrik
