// SPDX-License-Identifier: GPL-2.0-or-later
#include <array>

#include "platform/keyboard.h"
#include "render/status.h"
#include "shell/game.h"
#include "shell/screen_text.h"
#include "shell/shell.h"

namespace tamrik {

// Asks whether to go back to the main menu and loops until J or N; J returns with the question
// still on the screen, N redraws the game first.
bool confirmReturnToMenu(Game& game) {
  Pc& pc = game.pc;
  DrawingSurface& s = pc.screen;
  static constexpr std::array<ScreenLine, 2> kQuestion = {{
      {8, 10, 14, "Zurück zum Hauptmenü ?"},
      {10, 10, 12, "(J)a oder (N)ein ?"},
  }};
  pc.event("question");
  s.clearScreen();
  printLines(s, kQuestion);
  pc.removeKeyHandler();
  std::string k;
  do {
    // Upper case lets a small j or n answer too.
    k = upperCase(pc.readKey());
  } while (k != "J" && k != "N");
  pc.installKeyHandler();
  if (k == "J") return true;
  redrawGameScreen(game);
  return false;
}

}  // namespace tamrik
