// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/game.h"
#include "text/screen_text.h"
#include "screens/screens.h"

namespace tamrik {

// Shows the two help pages in turn, each drawn on a cleared screen and held by waitForKey, and
// leaves the screen blank at the end.
void showHelp(Game& game) {
  DrawingSurface& s = game.pc.screen;
  s.clearScreen();
  printLines(s, *game.language, helpPage1());
  game.pc.event(EventName::Help1);
  waitForKey(game.pc);
  s.clearScreen();
  printLines(s, *game.language, helpPage2());
  game.pc.event(EventName::Help2);
  waitForKey(game.pc);
  s.clearScreen();
}

}  // namespace tamrik
