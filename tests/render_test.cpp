// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "draw/player.h"
#include "draw/sprites.h"
#include "draw/status.h"
#include "draw/tiles.h"
#include "screens/screens.h"
#include "play/program.h"
#include "test_support.h"

namespace tamrik {
namespace {

using Grid = std::array<std::string, 10>;  // one hex digit per pixel, rows from the top

// Pictures written from the tiles' drawing steps, pixel by pixel.
const Grid kStone = {"EEEEEEEEEE", "E66666666E", "E6EEEEEE6E", "E6E6666E6E", "E6E6666E6E",
                     "E6E6666E6E", "E6E6666E6E", "E6EEEEEE6E", "E66666666E", "EEEEEEEEEE"};
// Four tile characters share this picture in the test below: '#', '1', 'U' and '*'.
const Grid kBrick = {"6666666666", "EEEEEEEEEE", "6666666666", "EEEE6EEEEE", "6666666666",
                     "6EEEEEEEEE", "6666666666", "EEEE6EEEEE", "6666666666", "6EEEEEEEEE"};
// Differs from kBrick in the second row only, where both end pixels are 6 instead of E.
const Grid kLedge = {"6666666666", "6EEEEEEEE6", "6666666666", "EEEE6EEEEE", "6666666666",
                     "6EEEEEEEEE", "6666666666", "EEEE6EEEEE", "6666666666", "6EEEEEEEEE"};
const Grid kBar = {"8888888888", "7777777777", "FFFFFFFFFF", "FFFFFFFFFF", "7777777777",
                   "8888888888", "0000000000", "0000000000", "0000000000", "0000000000"};
const Grid kPillar = {"0087FF7800", "0087FF7800", "0087FF7800", "0087FF7800", "0087FF7800",
                      "0087FF7800", "0087FF7800", "0087FF7800", "0087FF7800", "0087FF7800"};
const Grid kRight = {"8888888888", "7779777778", "7FF99FFF78", "7FF999FF78", "7FF99FFF78",
                     "7779777778", "8888888888", "0000000000", "0000000000", "0000000000"};
// The 9s are those of kRight flipped about column 4, so 3 and 4 in the third row become 5 and 4.
// The rest is not mirrored: the edge of 8s stays in column 9.
const Grid kLeft = {"8888888888", "7777797778", "7FFF99FF78", "7FF999FF78", "7FFF99FF78",
                    "7777797778", "8888888888", "0000000000", "0000000000", "0000000000"};
const Grid kGrass = {"2222222222", "2222222222", "2222222222", "2222222222", "22A2222222",
                     "2222222222", "2222222222", "22222222A2", "2222222222", "2222222222"};
const Grid kDisk = {"7888888887", "7800000087", "7800000087", "7888888887", "7777777777",
                    "7FFFFFFFF7", "7FFFFFFFF7", "7FFFFFFFF7", "7999999997", "7777777777"};
const Grid kBarrier = {"8888888888", "8777777778", "87FFFFFF78", "87F7777F78", "87F7887F78",
                       "87F7887F78", "87F7777F78", "87FFFFFF78", "8777777778", "8888888888"};
const Grid kChest = {"0000000000", "0000000000", "0000000000", "0066666666", "06EEEEEE66",
                     "66666666E6", "6EEEEEE6E6", "6EEEEEE6E6", "6EEEEEE660", "6666666600"};
const Grid kBlack = {"0000000000", "0000000000", "0000000000", "0000000000", "0000000000",
                     "0000000000", "0000000000", "0000000000", "0000000000", "0000000000"};

// A door: frame K, panel P, a black window and the handle.
Grid door(char k, char p) {
  // K and P are placeholders for the two colours, while 0 is already a colour and stays. The pair
  // of K with the single K below it is the handle.
  Grid g = {"0KKKKKKKK0", "0KPPPPPPK0", "0KP0000PK0", "0KP0000PK0", "0KP0000PK0",
            "0KPPPPPPK0", "0KPPKKPPK0", "0KPPKPPPK0", "0KPPPPPPK0", "0KKKKKKKK0"};
  // Each character is replaced once, from its template value, so a colour put in for K is not
  // looked at again as a placeholder.
  for (auto& row : g)
    for (auto& c : row) c = c == 'K' ? k : c == 'P' ? p : c;
  return g;
}

// Takes 0 to 9 and capital A to F only: 'E' gives 4 + 10 = 14. A small letter would give a number
// that is no colour.
int hex(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Draws a tile on a magenta screen and compares its cell with the picture;
// nothing outside the cell may change.
void expectTile(TileChar ch, const Grid& want) {
  DrawingSurface s;
  s.setMode(7);
  // Colour 13 would be the digit D, which occurs in none of the pictures. A pixel the tile forgets
  // to paint therefore shows up as an error inside the cell too.
  s.fillBox(0, 0, 319, 199, 13);
  Random rnd;
  drawTile(s, ch, 50, 60, rnd);
  // The scan takes in 20 pixels before the cell and 10 after it in both directions, so that
  // drawing over the edge is caught.
  for (int y = 40; y < 80; ++y)
    for (int x = 30; x < 70; ++x) {
      bool inside = x >= 50 && x < 60 && y >= 60 && y < 70;
      // Screen position less the cell's corner gives row and column of the picture: pixel (53, 61)
      // is compared with want[1][3].
      int expected = inside ? hex(want[static_cast<std::size_t>(y - 60)][static_cast<std::size_t>(x - 50)]) : 13;
      ASSERT_EQ(s.readPixel(x, y), expected) << "tile '" << ch << "' at (" << x - 50 << ", " << y - 60 << ")";
    }
}

TEST(Tiles, PicturesAsTheirDrawingStepsMakeThem) {
  struct Case {
    TileChar ch;
    Grid grid;
  };
  // The last six characters must paint their cell black. Leaving it untouched would fail, since
  // the magenta would still be there.
  for (const Case& c : std::vector<Case>{{'M', kStone},   {'#', kBrick},   {'1', kBrick},    {'U', kBrick},
                                         {'*', kBrick},   {'-', kLedge},   {'=', kBar},      {'I', kPillar},
                                         {'>', kRight},   {'<', kLeft},    {'G', kGrass},    {'D', kDisk},
                                         {'P', kBarrier}, {'E', kChest},   {'5', door('C', '4')},
                                         {'7', door('9', '1')}, {'9', door('A', '2')}, {'B', door('F', '7')},
                                         {'.', kBlack},   {';', kBlack},   {'2', kBlack},    {' ', kBlack},
                                         {'a', kBlack},   {'\x81', kBlack}})
    expectTile(c.ch, c.grid);
}

TEST(Tiles, DeadlyGroundHasNewDotsEachTime) {
  DrawingSurface s;
  s.setMode(7);
  // One generator serves both tiles, so the second drawing continues its sequence. A fresh
  // generator with the same argument for each tile would make them alike and fail the test.
  Random rnd(7);
  drawTile(s, 'X', 10, 10, rnd);
  drawTile(s, 'X', 30, 10, rnd);
  bool differ = false;
  for (int x0 : {10, 30}) {
    int dots = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        int p = s.readPixel(x0 + x, 10 + y);
        ASSERT_TRUE(p == 2 || p == 10) << p;
        // The comparison adds 1 for each pixel of colour 10, the dots, on a ground of colour 2.
        dots += p == 10;
        if (x == 9 || y == 9) {
          EXPECT_EQ(p, 2);  // offsets are 0..8
        }
        // Compares the two tiles at the same offset. One pixel that differs anywhere is enough.
        if (s.readPixel(10 + x, 10 + y) != s.readPixel(30 + x, 10 + y)) differ = true;
      }
    // Dots may land on one another, so the number of bright pixels is only bounded, from 1 to 10,
    // and not fixed.
    EXPECT_GE(dots, 1);
    EXPECT_LE(dots, 10);
  }
  EXPECT_TRUE(differ);
}

TEST(Tiles, RoundTilesFillOnlyTheirInsides) {
  // Coin, its second phase and the gem: a rim disc with a centre disc.
  struct Case {
    TileChar ch;
    int rim, centre;
  };
  // The colours are screen colour numbers: 14 and 6 for 'O', and '3' has the same centre with rim
  // 15.
  for (const Case& c : std::vector<Case>{{'O', 14, 6}, {'3', 15, 6}, {'!', 12, 4}, {'+', 10, 2}}) {
    DrawingSurface s;
    s.setMode(7);
    s.fillBox(0, 0, 319, 199, 13);
    Random rnd;
    drawTile(s, c.ch, 100, 100, rnd);
    EXPECT_EQ(s.readPixel(100 + 4, 100 + 4), c.ch == '+' ? 2 : c.centre) << c.ch;
    // A disc of radius 4 around column 4 covers columns 0 to 8. Column 0 is therefore rim, and
    // column 9 is the black of the cell.
    EXPECT_EQ(s.readPixel(100 + 0, 100 + 5), c.rim) << c.ch;  // left end of the rim, radius 4
    EXPECT_EQ(s.readPixel(100 + 9, 100 + 5), 0) << c.ch;      // beyond it the cell stays black
    // Columns 99 and 110 are the direct neighbours of the cell, which spans 100 to 109, and must
    // keep the magenta.
    EXPECT_EQ(s.readPixel(99, 105), 13) << c.ch;
    EXPECT_EQ(s.readPixel(110, 105), 13) << c.ch;
  }
  // "3" drawn over "O" changes only the rim.
  DrawingSurface a, b;
  a.setMode(7);
  b.setMode(7);
  Random rnd;
  drawTile(a, 'O', 0, 0, rnd);
  drawTile(b, '3', 0, 0, rnd);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      if (a.readPixel(x, y) != b.readPixel(x, y)) {
        EXPECT_EQ(a.readPixel(x, y), 14);
        EXPECT_EQ(b.readPixel(x, y), 15);
      } else {
        // Where both phases agree the pixel must not be 14. Together with the branch above this
        // proves that the whole rim changes and that nothing else does.
        EXPECT_NE(a.readPixel(x, y), 14);
      }
}

// Gives each test a headless game with its world and sprites built. The members game and s refer
// into g, so g has to stay declared before them.
class Drawing : public ::testing::Test {
 protected:
  test::HeadlessGame g{""};
  Game& game = g.game;
  DrawingSurface& s = g.pc.screen;
  void SetUp() override {
    // The mode is held twice, as a number in the game state and in the surface itself. Both are
    // set before initWorld, and a test that builds its own game has to do the same.
    game.state.screenMode = 7;
    s.setMode(7);
    initWorld(game, buildSprites);
  }
};

TEST_F(Drawing, SpritesMirrorAndXorTwiceRestores) {
  const PlayerSprites& sp = game.world.sprites;
  const std::pair<const SpriteImage*, const SpriteImage*> pairs[] = {
      {&sp.spriteRight1, &sp.spriteLeft1}, {&sp.spriteRight2, &sp.spriteLeft2}, {&sp.spriteJumpRight, &sp.spriteJumpLeft}};
  for (auto [right, left] : pairs) {
    ASSERT_EQ(right->width, 10);
    ASSERT_EQ(left->height, 10);
    // Column 0 of the left image has to equal column 9 of the right one, column 1 equals column 8,
    // and so on, within the same row.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(left->at(x, y), right->at(9 - x, y));
  }
  EXPECT_EQ(sp.spriteRight1.at(4, 0), 6);   // the head
  EXPECT_EQ(sp.spriteJumpRight.at(0, 9), 5);  // a shoe
  loadRoom(game, 1, 1);
  drawRoom(game);
  // A copy of the page, taken before the player is drawn, to compare with after each of the two
  // drawings.
  const auto before = s.page(0);
  game.state.playerX = 44;
  game.state.playerY = 125;
  game.state.facing = Facing::Right;
  game.state.walkFrame = 1;
  drawPlayer(game);
  // Without this check a drawPlayer that draws nothing would pass the comparison after the second
  // call.
  EXPECT_NE(s.page(0), before);
  // XOR with the same image at the same place cancels out. This holds only while position, facing
  // and step stay unchanged between the two calls; moving the player in between would leave traces
  // of both images.
  drawPlayer(game);
  EXPECT_EQ(s.page(0), before);
}

TEST_F(Drawing, ImageChoice) {
  const PlayerSprites& sp = game.world.sprites;
  struct Case {
    Single jumping, falling;
    Facing facing;
    Single walkFrame;
    const SpriteImage* image;
  };
  constexpr Facing L = Facing::Left, R = Facing::Right;
  // A flag of exactly 1 for jumping or falling selects the jump image whatever the step, as the
  // row with step 7 shows. On the ground only steps 1 and 2 have an image. Flags of 2, or steps 0
  // and 3, give no image at all.
  for (const Case& c : std::vector<Case>{{0, 0, R, 1, &sp.spriteRight1},
                                         {0, 0, R, 2, &sp.spriteRight2},
                                         {0, 0, L, 1, &sp.spriteLeft1},
                                         {0, 0, L, 2, &sp.spriteLeft2},
                                         {1, 0, R, 2, &sp.spriteJumpRight},
                                         {0, 1, R, 7, &sp.spriteJumpRight},
                                         {1, 1, L, 1, &sp.spriteJumpLeft},
                                         {0, 0, R, 3, nullptr},
                                         {0, 0, L, 0, nullptr},
                                         {2, 0, R, 1, nullptr},
                                         {0, 2, L, 1, nullptr}}) {
    game.state.jumping = c.jumping;
    game.state.falling = c.falling;
    game.state.facing = c.facing;
    game.state.walkFrame = c.walkFrame;
    // Compares addresses, not pixels: the result must be one of the world's own sprites, or null.
    EXPECT_EQ(playerImage(game), c.image)
        << c.jumping << c.falling << (c.facing == L ? "L" : "R") << c.walkFrame;
  }
}

TEST_F(Drawing, EnergyBarLengthsAndColours) {
  struct Case {
    Single energy;
    int fill, frame;
  };
  game.state.maxEnergy = 50;
  // The colour changes at thirds of the maximum. With 50 these lie at 16.7 and 33.3, so 16 is
  // still red and 17 yellow, 33 still yellow and 34 green. At 0 or below the frame is grey and the
  // bar empty.
  for (const Case& c : std::vector<Case>{{0, 0, 8}, {1, 12, 4}, {16, 12, 4}, {17, 14, 6}, {33, 14, 6},
                                         {34, 10, 2}, {50, 10, 2}, {-2, 0, 8}}) {
    s.clearScreen();
    game.state.energy = c.energy;
    // The bar is only redrawn when the shown value differs from the energy. None of the cases has
    // energy -1, so this forces a drawing each time.
    game.state.shownEnergy = -1;
    drawEnergyBar(game);
    EXPECT_EQ(game.state.shownEnergy, c.energy);
    // The frame spans columns 10 to 62 and rows 3 to 7, with the fill inside it in columns 11 to
    // 61 and rows 4 to 6.
    for (int x = 10; x <= 62; ++x) {
      ASSERT_EQ(s.readPixel(x, 3), c.frame) << c.energy;
      ASSERT_EQ(s.readPixel(x, 7), c.frame) << c.energy;
    }
    // Energy below 0 clears from 11 + energy: the left side of the frame goes too.
    EXPECT_EQ(s.readPixel(10, 5), c.energy < 0 ? 0 : c.frame);
    EXPECT_EQ(s.readPixel(62, 5), c.frame);
    // The fill includes its end column, so it is one wider than the energy: 1 fills columns 11 and
    // 12, and 50 reaches 61, the last one inside the frame. Below 0 the end stays at 11, where the
    // fill colour is black anyway.
    const int end = 11 + std::max(0, static_cast<int>(c.energy));
    for (int x = 11; x <= 61; ++x)
      for (int y = 4; y <= 6; ++y) ASSERT_EQ(s.readPixel(x, y), x <= end ? c.fill : 0) << c.energy << " x " << x;
  }
}

TEST_F(Drawing, ScoreAndHeartsAndNoRedrawWhenUnchanged) {
  s.clearScreen();
  game.state.score = 0;
  // Differs from the score of 0, so that the first drawScore does draw.
  game.state.shownScore = -1;
  game.state.lives = 4;
  drawScore(game);
  drawLives(game);
  EXPECT_TRUE(test::textShows(s, 1, 15, "Punkte:", 9));
  EXPECT_TRUE(test::textShows(s, 1, 22, " 0 ", 14));
  EXPECT_TRUE(test::textShows(s, 1, 32, " \x03 \x03 \x03 \x03", 12));
  // drawLives leaves colour 12 set. The next drawScore would change it to 14 if it drew anything,
  // so the colour tells whether it was skipped.
  EXPECT_EQ(s.currentTextColour(), 12);
  drawScore(game);  // unchanged: nothing drawn, the colour stays
  EXPECT_EQ(s.currentTextColour(), 12);
  game.state.energy = 30;
  // Shown and actual energy are equal here, and the score was shown above, so neither call may
  // touch the page.
  game.state.shownEnergy = 30;
  const auto before = s.page(0);
  drawEnergyBar(game);
  drawScore(game);
  EXPECT_EQ(s.page(0), before);
  game.state.score = 150;
  drawScore(game);
  EXPECT_TRUE(test::textShows(s, 1, 22, " 150 ", 14));
  EXPECT_EQ(s.currentTextColour(), 14);  // left at yellow for the closing screen
  s.clearScreen();
  game.state.lives = 0;
  drawLives(game);
  // With no lives left no heart may appear, and the freshly cleared screen has to stay black.
  for (auto p : s.page(0)) ASSERT_EQ(p, 0);
}

TEST_F(Drawing, RoomDrawingLeavesTheMarginsAlone) {
  s.fillBox(0, 0, 319, 199, 13);
  loadRoom(game, 1, 1);
  drawRoom(game);
  // A room has 30 columns and 18 rows of 10 pixels, starting at (10, 10). It ends at column 309
  // and row 189, and everything beyond is margin.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (x < 10 || x > 309 || y < 10 || y > 189) {
        ASSERT_EQ(s.readPixel(x, y), 13);
      }
  // Cell (column 1, row 1) at (10, 10); cell (2, 16) at (20, 160).
  game.world.map.set(1, 1, ';');
  // The row comes first in set: row 16, column 2 is the cell whose corner is at x 20, y 160.
  game.world.map.set(16, 2, 'G');
  drawRoom(game);
  EXPECT_EQ(s.readPixel(12, 12), 0);
  EXPECT_EQ(s.readPixel(25, 165), 2);
  // Offset (2, 4) in the cell, one of the two bright blades in kGrass.
  EXPECT_EQ(s.readPixel(22, 164), 10);
}

TEST(Title, WipesToBlackAndAKeyCutsItShort) {
  test::HeadlessGame g("");
  g.game.state.screenMode = 7;
  g.pc.screen.setMode(7);
  initWorld(g.game, buildSprites);
  ASSERT_TRUE(g.run([&] { showTitle(g.game); }));
  // Left alone, the title takes 18 ticks until its first step and 64 more to the end, 82 in all.
  EXPECT_EQ(g.pc.tick(), 18u + 64u);
  for (auto p : g.pc.screen.page(0)) ASSERT_EQ(p, 0);

  // A key pressed during the first second is found after the first step and used up.
  test::HeadlessGame h("5 tap a\n");
  h.game.state.screenMode = 7;
  h.pc.screen.setMode(7);
  initWorld(h.game, buildSprites);
  ASSERT_TRUE(h.run([&] { showTitle(h.game); }));
  // The key goes down at tick 5 but is noticed only at 18, when the first step is done. The title
  // then ends at once instead of running on to 82.
  EXPECT_EQ(h.pc.tick(), 18u);
  // An empty string means that no key is waiting. If the title left the key there, the next screen
  // would take it as its own input.
  EXPECT_EQ(h.pc.readKey(), "");
  for (auto p : h.pc.screen.page(0)) ASSERT_EQ(p, 0);
}

}  // namespace
}  // namespace tamrik
