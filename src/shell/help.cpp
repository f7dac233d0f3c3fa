// SPDX-License-Identifier: GPL-2.0-or-later
#include "shell/game.h"
#include "shell/screen_text.h"
#include "shell/shell.h"

namespace tamrik {

void showHelp(Game& game) {
  DrawingSurface& s = game.pc.screen;
  s.clearScreen();
  printLines(s, *game.language, helpPage1());
  game.pc.event("help1");
  waitForKey(game);
  s.clearScreen();
  printLines(s, *game.language, helpPage2());
  game.pc.event("help2");
  waitForKey(game);
  s.clearScreen();
}

void waitForKey(Game& game) {
  Pc& pc = game.pc;
  pc.removeKeyHandler();
  // Whatever was typed before is thrown away; only a new key ends the wait.
  for (int i = 0; i < 100; ++i) (void)pc.readKey();
  while (pc.keyWaiting() == 0) {
  }
  pc.installKeyHandler();
}

}  // namespace tamrik
