// SPDX-License-Identifier: GPL-2.0-or-later
#include "draw/tiles.h"
#include "game/game.h"
#include "screens/screens.h"
#include "world/world.h"

namespace tamrik {

void showTitle(Game& game) {
  Pc& pc = game.pc;
  DrawingSurface& s = pc.screen;
  loadRoom(game, 10, 1);
  drawRoom(game);
  pc.event(EventName::Title);
  pc.delay(1.0f);
  // The picture slides 5 pixels to the right per step until it has left the screen.
  for (int step = 1; step <= 64; ++step) {
    SpriteImage strip = s.capture(0, 0, 304, 199);
    s.place(5, 0, strip, PlaceAction::Replace);
    if (!pc.readKey().empty()) {
      s.clearScreen();
      return;
    }
    pc.delay(0.05f);
  }
  s.clearScreen();
}

}  // namespace tamrik
