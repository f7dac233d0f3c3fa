// SPDX-License-Identifier: GPL-2.0-or-later
#include "effects/effects.h"

#include "platform/cp437.h"
#include "render/player.h"
#include "render/tiles.h"
#include "game/game.h"
#include "render/screen_text.h"
#include "world/world.h"

namespace tamrik {

void animateTiles(Game& game) {
  RoomMap& map = game.world.map;
  // Column c begins at pixel 10 * c and the figure is placed at playerX + 10, so playerX 40 gives
  // column 5. Between two cells the nearer one is spared.
  const long pc = roundHalfEven(game.state.playerX / 10 + 1);
  const long pr = roundHalfEven(game.state.playerY / 10 + 1);
  for (int row = 1; row <= kRoomRows; ++row) {
    for (int column = 1; column <= kRoomColumns; ++column) {
      if (column == pc && row == pr) continue;
      auto redraw = [&] { drawCell(game, static_cast<Single>(column), static_cast<Single>(row)); };
      if (map.at(row, column) == '1') {
        map.set(row, column, '2');
        // The else matters: with two separate tests a '1' just turned into '2' would be turned
        // back at once.
        redraw();
      } else if (map.at(row, column) == '2') {
        map.set(row, column, '1');
        redraw();
      }
      // Reads the map again after the first pair, which is harmless because '1' and '2' never
      // become 'O' or '3'.
      if (map.at(row, column) == 'O') {
        map.set(row, column, '3');
        redraw();
      } else if (map.at(row, column) == '3') {
        map.set(row, column, 'O');
        redraw();
      }
      if (map.at(row, column) == 'X') redraw();
    }
  }
}

// Must run while roomX and roomY still name the room held in the map; after they change, the rows
// would overwrite another room's slot.
void storeRoom(Game& game) {
  const long x = roundHalfEven(game.state.roomX), y = roundHalfEven(game.state.roomY);
  for (int r = 1; r <= kRoomRows; ++r) game.world.store.setRow(x, y, r, game.world.map.rowText(r));
}

// Changes state only and draws nothing. Lives are not tested here, so the count can reach zero or
// less, and lifeLost is left at 1 for other code to read.
void loseLife(Game& game) {
  GameState& g = game.state;
  g.playerX = g.roomEntryX;
  g.playerY = g.roomEntryY;
  g.energy = g.maxEnergy;
  g.lives = g.lives - 1;
  g.lifeLost = 1;
}

// Only the upper end is bounded: with a maximum of 90, 85 plus 10 becomes 90, while a negative
// amount can take the energy below zero.
void addEnergy(Game& game, Single amount) {
  GameState& g = game.state;
  g.energy = g.energy + amount;
  if (g.energy > g.maxEnergy) g.energy = g.maxEnergy;
}

namespace {

// Every palette reset is followed by setting entry 6 to value 6.
void restorePalette(DrawingSurface& s) {
  s.resetPalette();
  s.setPaletteEntry(6, 6);
}

}  // namespace

void redFlash(Game& game) {
  DrawingSurface& s = game.pc.screen;
  ++game.session.flashes;
  for (int entry = 1; entry <= 15; ++entry) s.setPaletteEntry(entry, 12);
  game.pc.delay(0.05f);
  restorePalette(s);
}

void gameOverMelt(Game& game) {
  DrawingSurface& s = game.pc.screen;
  game.pc.event("gameOver");
  // Each of the 101 steps copies rows 0 to 197 onto rows 2 to 199, 202 rows of travel in all. Rows
  // 0 and 1 are never overwritten, so their content is drawn out down the screen.
  for (int step = 0; step <= 100; ++step) {
    SpriteImage picture = s.capture(0, 0, 309, 197);
    // The random colours set at the end of one step last only until here, so the delay shows the
    // picture in its normal colours.
    restorePalette(s);
    game.pc.delay(0.05f);
    s.place(0, 2, picture, PlaceAction::Replace);
    for (int entry = 1; entry <= 15; ++entry) s.setPaletteEntry(entry, game.rnd.below(15));
  }
  // The last step leaves random colours behind, so one more reset is needed.
  restorePalette(s);
}

void closingScreen(Game& game) {
  Pc& pc = game.pc;
  DrawingSurface& s = pc.screen;
  // Placement is by exclusive-or, so a figure now on the screen disappears before the dissolve
  // starts.
  drawPlayer(game);
  // The last picture dissolves into black, pixel by random pixel.
  for (int hideCount = 0; hideCount < 200000;) {
    ++hideCount;
    const int x = static_cast<int>(std::floor(game.rnd.next() * 319.0f));
    const int y = static_cast<int>(std::floor(game.rnd.next() * 199.0f));
    // Without drawing (a run that shows no picture) only the random numbers
    // count: they go on as the game draws them.
    if (s.drawing() && s.readPixel(static_cast<Single>(x), static_cast<Single>(y)) != 0)
      s.setPixel(static_cast<Single>(x), static_cast<Single>(y), 0);
    if (hideCount % 1000 == 0) pc.busy();
  }
  // Points are picked with repeats, so some pixels may survive all 200000 tries; this removes
  // them.
  s.clearScreen();
  loadRoom(game, 9, 1);
  drawRoom(game);
  pc.event("closingRoom");
  pc.removeKeyHandler();
  // Discards up to 100 waiting keys, so that one pressed earlier does not end the closing room at
  // once.
  for (int i = 0; i < 100; ++i) (void)pc.readKey();
  for (;;) {
    if (!pc.readKey().empty()) break;
    animateTiles(game);
    // Draws every cell again, including those animateTiles has just drawn, so deadly ground gets a
    // second set of dots in each round.
    drawRoom(game);
    pc.delay(0.05f);
  }
  s.clearScreen();
  s.locate(12, 15);
  s.printNumber(game.state.score, false);
  s.printText(utf8ToCp437(game.language->text(text::kFinalScore)), true);
  pc.event("finalScore");
  waitForKey(game.pc);
}

}  // namespace tamrik
