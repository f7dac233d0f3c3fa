// SPDX-License-Identifier: GPL-2.0-or-later
#include "draw/effects.h"

#include "draw/animation.h"

#include "pc/cp437.h"
#include "draw/player.h"
#include "draw/tiles.h"
#include "game/game.h"
#include "text/screen_text.h"
#include "world/world.h"

namespace tamrik {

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
  game.pc.event(EventName::GameOver);
  for (int step = 0; step <= 100; ++step) {
    SpriteImage picture = s.capture(0, 0, 309, 197);
    restorePalette(s);
    game.pc.delay(0.05f);
    s.place(0, 2, picture, PlaceAction::Replace);
    for (int entry = 1; entry <= 15; ++entry) s.setPaletteEntry(entry, game.rnd.below(15));
  }
  restorePalette(s);
}

void closingScreen(Game& game) {
  Pc& pc = game.pc;
  DrawingSurface& s = pc.screen;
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
  s.clearScreen();
  loadRoom(game, 9, 1);
  drawRoom(game);
  pc.event(EventName::ClosingRoom);
  pc.removeKeyHandler();
  for (int i = 0; i < 100; ++i) (void)pc.readKey();
  for (;;) {
    if (!pc.readKey().empty()) break;
    animateTiles(game);
    drawRoom(game);
    pc.delay(0.05f);
  }
  s.clearScreen();
  s.locate(12, 15);
  s.printNumber(game.state.score, false);
  s.printText(utf8ToCp437(game.language->text(text::kFinalScore)), true);
  pc.event(EventName::FinalScore);
  waitForKey(game.pc);
}

}  // namespace tamrik
