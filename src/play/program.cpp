// SPDX-License-Identifier: GPL-2.0-or-later
#include "play/session.h"
#include "draw/sprites.h"
#include "screens/slot_screens.h"
#include "game/game.h"
#include "screens/screens.h"
#include "play/program.h"
#include "world/world.h"

namespace tamrik {

namespace {

// The main menu until the player ends the program. Inlined where it is used,
// so that the game's own program is the same code as ever.
[[gnu::always_inline]] inline void menuLoop(Game& game) {
  GameState& g = game.state;
  for (;;) {
    const std::string choice = mainMenu(game);
    if (choice == "1") {
      g.roomX = 1;
      g.roomY = 1;
      g.startX = 10;
      g.startY = 10;
      g.loadedGame = 0;
      initWorld(game, buildSprites);
      game.pc.event(EventName::NewGame);
      runSession(game, g.roomX, g.roomY, g.startX, g.startY);
    } else if (choice == "2") {
      g.loadedGame = 1;
      initWorld(game, buildSprites);
      if (loadGame(game)) runSession(game, g.roomX, g.roomY, g.startX, g.startY);
    } else if (choice == "3") {
      showHelp(game);
    } else {
      break;
    }
  }
  game.pc.removeKeyHandler();
  game.pc.event(EventName::Exit);
}

}  // namespace

void runProgram(Game& game) {
  GameState& g = game.state;
  DrawingSurface& s = game.pc.screen;

  // Start-up: the 320 x 200 16-colour mode, a clear screen, the world prepared.
  g.screenMode = 7;
  s.setMode(static_cast<int>(g.screenMode));
  s.clearScreen();
  initWorld(game, buildSprites);
  showTitle(game);

  menuLoop(game);
}

// The same start-up, then at once a new game from (x, y) in room (roomX,
// roomY); after it the main menu as after any game.
void runTestGame(Game& game, int roomX, int roomY, int x, int y) {
  GameState& g = game.state;
  g.screenMode = 7;
  game.pc.screen.setMode(static_cast<int>(g.screenMode));
  game.pc.screen.clearScreen();
  initWorld(game, buildSprites);
  g.roomX = static_cast<Single>(roomX);
  g.roomY = static_cast<Single>(roomY);
  g.startX = static_cast<Single>(x);
  g.startY = static_cast<Single>(y);
  g.loadedGame = 0;
  initWorld(game, buildSprites);
  game.pc.event(EventName::NewGame);
  runSession(game, g.roomX, g.roomY, g.startX, g.startY);
  menuLoop(game);
}

}  // namespace tamrik
